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
    const auto arena = content::read_arena_file(argv[1]);
    if (!arena) {
        std::fprintf(stderr, "nav_bake: %s\n", arena.error.c_str());
        return 1;
    }
    const auto tile = engine::build_nav_mesh_data(content::to_nav_input(*arena));
    const auto written = tile ? engine::write_nav_bake(argv[2], content::arena_bake_key(*arena), *tile)
                              : engine::Status::fail(tile.error);
    if (!written) {
        std::fprintf(stderr, "nav_bake: %s: %s\n", argv[1], written.error.c_str());
        return 1;
    }
    return 0;
}
