#pragma once
// What a world keeps behind its public face: the type and tag indexes, the routine scheduler and
// the destroy queue. Only core's own sources see it.
#include "engine/core/internal/destroy_queue.h"
#include "engine/core/internal/routine_scheduler.h"
#include "engine/core/internal/tag_index.h"
#include "engine/core/internal/type_index.h"
#include "engine/core/world.h"

namespace engine {

struct World::Parts {
    explicit Parts(World& world)
        : types(world.component_slots_), routines(world.id_, world.time_, world.component_slots_) {}
    TypeIndex types;
    TagIndex tags;
    RoutineScheduler routines;
    DestroyQueue destroys;
};

}  // namespace engine
