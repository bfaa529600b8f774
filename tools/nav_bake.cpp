// Build step: bakes the navigation mesh of one arena file, keyed so the game trusts it only while
// the arena file and the build settings stay the same.
//   nav_bake ARENA.json OUT.navmesh
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "content/arena_file.h"
#include "content/arena_nav.h"
#include "engine/nav/nav_bake.h"
#include "engine/core/file_read.h"
#include "engine/nav/nav_mesh.h"
#include "platform/data_folder_files.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: nav_bake ARENA.json OUT.navmesh\n");
        return 2;
    }
    const auto arena = content::read_arena_file(argv[1]);
    if (!arena) {
        std::fprintf(stderr, "nav_bake: %s\n", arena.error.c_str());
        return 1;
    }
    const auto tile = engine::build_nav_mesh_data(content::to_nav_input(*arena));
    if (!tile) {
        std::fprintf(stderr, "nav_bake: %s: %s\n", argv[1], tile.error.c_str());
        return 1;
    }
    // A unique temporary renamed over the bake: a reader never sees half of one, and two builds
    // baking at once or a link left at a fixed temporary name change nothing but the bake itself.
    const std::string out = argv[2];
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(out).parent_path(), ec);
    const platform::Saved saved = platform::save_file_atomically(
        out, engine::encode_nav_bake(content::arena_bake_key(*arena), *tile), engine::max_nav_bake_size);
    if (!platform::in_place(saved)) {
        std::fprintf(stderr, "nav_bake: cannot write %s: %s\n", out.c_str(), saved.error.c_str());
        return 1;
    }
    return 0;
}
