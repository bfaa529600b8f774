#include "content/arena_nav.h"

#include "engine/core/data_dirs.h"
#include "engine/nav/nav_bake.h"

namespace content {

std::string baked_data_dir() {
    const std::string& installed = engine::installed_data_dir();
    return installed.empty() ? TA_BAKED_DIR : installed;
}

uint64_t arena_bake_key(const ArenaDesc& arena) { return engine::nav_bake_key(arena.file_hash, to_nav_input(arena)); }

engine::Result<std::shared_ptr<engine::NavMesh>> arena_nav_mesh(const std::string& baked_folder,
                                                                const std::string& scene, const ArenaDesc& arena,
                                                                std::string& note) {
    auto baked = engine::load_nav_bake(engine::nav_bake_path(baked_folder, scene), arena_bake_key(arena));
    note.clear();
    if (baked) return baked;
    note = "navigation mesh of " + scene + " built at load: bake " + baked.error;
    return engine::build_nav_mesh(to_nav_input(arena));
}

}  // namespace content
