#pragma once
// An arena's navigation mesh: baked at build time, built at load only when the bake is missing or
// was made from another arena file or other build settings.
//
//   baked_data_dir()     the installed data folder, else the folder the build step bakes into
//   arena_bake_key()     what a bake of this arena must carry to be trusted
//   arena_nav_mesh()     the bake from a folder when its key matches, else a fresh build
//   ArenaNavLoad         the same in bounded steps, for a load spread over frames
#include <cstdint>
#include <memory>
#include <string>

#include "content/arena_file.h"
#include "engine/core/result.h"
#include "engine/nav/nav_mesh.h"

namespace content {

std::string baked_data_dir();
uint64_t arena_bake_key(const ArenaDesc& arena);

// `note` is empty when the bake served, else says why it was built now (for the log). Fails only
// when building fails too. Safe off the game thread.
engine::Result<std::shared_ptr<engine::NavMesh>> arena_nav_mesh(const std::string& baked_folder,
                                                                const std::string& scene, const ArenaDesc& arena,
                                                                std::string& note);

// arena_nav_mesh() a step at a time: the bake; when it does not serve, the build's phases one a
// step, then the tile's load. Safe off the game thread.
class ArenaNavLoad {
public:
    static constexpr int kMostSteps = 2 + engine::NavMeshBuild::kSteps;

    ArenaNavLoad(std::string baked_folder, std::string scene, const ArenaDesc& arena);
    ArenaNavLoad(const ArenaNavLoad&) = delete;
    ArenaNavLoad& operator=(const ArenaNavLoad&) = delete;

    // The next step; a failure (only when building fails too) ends the load.
    engine::Status step();
    bool finished() const { return mesh_ != nullptr; }
    // 0..1 by the steps done: 1 once the bake served, else a fixed share per step of the build.
    float progress() const;
    const std::shared_ptr<engine::NavMesh>& mesh() const { return mesh_; }
    const std::string& note() const { return note_; }   // as arena_nav_mesh() says it

private:
    std::string baked_folder_;
    std::string scene_;
    engine::NavMeshInput input_;
    uint64_t key_;
    std::unique_ptr<engine::NavMeshBuild> build_;
    std::shared_ptr<engine::NavMesh> mesh_;
    std::string note_;
    int steps_ = 0;
};

}  // namespace content
