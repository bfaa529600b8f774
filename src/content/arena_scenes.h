#pragma once
// The four arena scenes "MAP_1" to "MAP_4": the file is read and the navigation mesh baked or built
// in the background load's prepare step, in slices; the objects are made on the game thread.
//
//   arena_prepare()    an arena's prepare step reading bakes from a folder; its payload is an
//                      ArenaPrepared
#include <memory>
#include <string>

#include "content/arena_file.h"
#include "engine/nav/nav_mesh.h"
#include "engine/scene/scene_manager.h"

namespace engine {
class World;
}

namespace content {

struct ArenaPrepared {
    ArenaDesc desc;
    std::shared_ptr<engine::NavMesh> mesh;
    std::string note;   // logged on the game thread when the mesh was built at load
};

// Slices: the arena file (to 0.3), the bake, and when it does not serve, the build's phases and
// the tile's load, each a fixed share of the rest.
std::unique_ptr<engine::PrepareJob> arena_prepare(const std::string& scene, const std::string& baked_folder);

void register_arena_scenes(engine::World& world);

}  // namespace content
