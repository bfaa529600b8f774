/*
 * Connects components and handles to the world they belong to. A component reaches everything
 * through object_, which is still null while its constructor runs, so none of these accessors may
 * be called there. Handles resolve in two steps: the world by its id, then the slot inside it.
 */
#include "engine/core/component.h"

#include <utility>

#include "engine/core/internal/world_parts.h"
#include "engine/core/internal/world_registry.h"
#include "engine/core/object.h"

namespace engine {

Transform& Component::transform() { return object_->transform(); }
const Transform& Component::transform() const { return std::as_const(*object_).transform(); }
World& Component::world() { return object_->world(); }
const World& Component::world() const { return std::as_const(*object_).world(); }

// Runs the routine up to its first wait before returning; an inactive object gets an empty handle.
RoutineHandle Component::start_routine(Routine routine) {
    return world().parts_->routines.start(*this, std::move(routine));
}
// Through the handle's own world: a handle kept from a world since destroyed stops nothing.
void Component::stop_routine(RoutineHandle handle) {
    if (World* w = live_world(handle.world)) w->parts_->routines.stop(handle);
}

Object* ObjectRef::get() const {
    World* w = live_world(world);
    return w ? w->resolve(*this) : nullptr;
}

Component* ComponentId::get() const {
    World* w = live_world(world);
    return w ? w->resolve(*this) : nullptr;
}

}  // namespace engine
