#pragma once
// The four arena scenes "MAP_1" to "MAP_4": the file is read and the navigation mesh built in the
// background load's prepare step; the objects are made on the game thread.
namespace engine {
class World;
}

namespace content {

void register_arena_scenes(engine::World& world);

}  // namespace content
