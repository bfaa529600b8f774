#pragma once
// An arena scene's prepare step, in slices: the arena file (to 0.3 of the progress), the bake, and
// when it does not serve, the build's phases and the tile's load, each a fixed share of the rest.
// Runs off the game thread or a slice a frame on it; its payload is an ArenaPrepared.
#include <memory>
#include <string>

#include "content/arena_file.h"
#include "engine/nav/nav_mesh.h"
#include "engine/scene/scene_manager.h"

namespace content {

struct ArenaPrepared {
    ArenaDesc desc;
    std::shared_ptr<engine::NavMesh> mesh;
    std::string note;   // logged on the game thread when the mesh was built at load
};

// Reads the bake of `scene` from `baked_folder`.
std::unique_ptr<engine::PrepareJob> arena_prepare(const std::string& scene, const std::string& baked_folder);

}  // namespace content
