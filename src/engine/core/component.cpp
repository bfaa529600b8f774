#include "engine/core/component.h"

#include <utility>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

Transform& Component::transform() { return object_->transform(); }
const Transform& Component::transform() const { return std::as_const(*object_).transform(); }
World& Component::world() { return object_->world(); }
const World& Component::world() const { return std::as_const(*object_).world(); }

RoutineHandle Component::start_routine(Routine routine) { return object_->world().start_routine(*this, std::move(routine)); }
// Through the handle's own world: a handle kept from a world since destroyed stops nothing.
void Component::stop_routine(RoutineHandle handle) {
    if (World* w = World::with_id(handle.world)) w->stop_routine(handle);
}

Object* ObjectRef::get() const {
    World* w = World::with_id(world);
    return w ? w->resolve(*this) : nullptr;
}

Component* ComponentId::get() const {
    World* w = World::with_id(world);
    return w ? w->resolve(*this) : nullptr;
}

}  // namespace engine
