// Build step: bakes the navigation mesh of one arena file, keyed so the game trusts it only while
// the arena file and the build settings stay the same.
//   nav_bake ARENA.json OUT.navmesh
#include <cstdio>
#include <string>

#include "content/arena_file.h"
#include "content/arena_nav.h"
#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_mesh.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: nav_bake ARENA.json OUT.navmesh\n");
        return 2;
    }
    std::string error;
    const auto arena = content::read_arena_file(argv[1], error);
    if (!arena) {
        std::fprintf(stderr, "nav_bake: %s\n", error.c_str());
        return 1;
    }
    const auto tile = engine::build_nav_mesh_data(content::to_nav_input(*arena), error);
    if (tile.empty() || !engine::write_nav_bake(argv[2], content::arena_bake_key(*arena), tile, error)) {
        std::fprintf(stderr, "nav_bake: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
