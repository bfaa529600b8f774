#pragma once
// An arena's navigation mesh: baked at build time, built at load only when the bake is missing or
// was made from another arena file or other build settings.
//
//   baked_data_dir()     the installed data folder, else the folder the build step bakes into
//   arena_bake_key()     what a bake of this arena must carry to be trusted
//   arena_nav_mesh()     the bake from a folder when its key matches, else a fresh build
#include <cstdint>
#include <memory>
#include <string>

#include "content/arena_file.h"
#include "engine/nav/nav_mesh.h"

namespace content {

std::string baked_data_dir();
uint64_t arena_bake_key(const ArenaDesc& arena);

// `note` is empty when the bake served, else says why it was built now (for the log). Fails only
// when building fails too. Safe off the game thread.
engine::Result<std::shared_ptr<engine::NavMesh>> arena_nav_mesh(const std::string& baked_folder,
                                                                const std::string& scene, const ArenaDesc& arena,
                                                                std::string& note);

}  // namespace content
