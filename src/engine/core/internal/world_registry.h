#pragma once
// The live worlds, by id: how a handle finds the world that issued it, without a "current" world.
#include <cstdint>

namespace engine {

class World;

uint32_t claim_world_id(World& world);   // a new id, never reused; aborts past the table's size
void release_world_id(uint32_t id);      // the world is going: its handles read null from now on
World* live_world(uint32_t id);          // the live world of that id, else null; takes no lock

}  // namespace engine
