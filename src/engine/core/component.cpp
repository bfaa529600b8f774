#include "engine/core/component.h"

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }

RoutineHandle Component::start_routine(Routine routine) { return object_->world().start_routine(*this, std::move(routine)); }
void Component::stop_routine(RoutineHandle handle) { object_->world().stop_routine(handle); }

Object* ObjectRef::get() const {
    World* w = World::current_or_null();
    return w ? w->resolve(*this) : nullptr;
}

Component* ComponentId::get() const {
    World* w = World::current_or_null();
    return w ? w->resolve(*this) : nullptr;
}

}  // namespace engine
