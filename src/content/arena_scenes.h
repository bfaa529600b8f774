#pragma once
// The four arena scenes "MAP_1" to "MAP_4": the file is read and the navigation mesh baked or built
// in the background load's prepare step (content/arena_prepare.h), in slices; the objects are made
// on the game thread.
namespace engine {
class World;
}

namespace content {

void register_arena_scenes(engine::World& world);

}  // namespace content
