#pragma once
// Arena files: the ground, walls, obstacles and marker points of one arena scene.
//
// assets/arenas/<scene>.json, one JSON object:
//   "ground":      { "size": [width, depth], "color": C }        centred on the origin, top face at y = 0
//   "walls":       { "height": h, "thickness": t, "color": C }   boundary just outside the ground's edges
//   "obstacles":   [ { "position": [x, y, z], "size": [x, y, z], "rotation_y": degrees, "color": C } ]
//                  boxes centred on position, turned about y; optional, as are rotation_y and color
//   "nav":         [ { "position": [x, y, z] } ]   navigation points, at least one (objects tagged "nav")
//   "start_pos":   [ { "position": [x, y, z] } ]   start points, at least one, unrotated ("start_pos")
//   "clear_color": C                               optional background colour
// C is [r, g, b] or [r, g, b, a] in 0..1. Numbers must be finite, sizes positive. Other keys are ignored.
//
//   read_arena_file()   parse and check one file; no exception escapes, errors name the file
//   arena_path()        where the arena of a scene lives
//   to_nav_input()      what the navigation mesh is built from
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/result.h"
#include "engine/nav/nav_mesh.h"

namespace content {

struct ArenaBox {
    engine::Vec3 position{0.f};   // centre
    engine::Vec3 size{1.f};
    float rotation_y = 0.f;       // degrees
    engine::Color color{0.6f, 0.6f, 0.6f, 1.f};
};

struct ArenaDesc {
    ArenaBox ground;                        // top face at y = 0
    std::vector<ArenaBox> walls;            // the four boundary walls
    std::vector<ArenaBox> obstacles;
    std::vector<engine::Vec3> nav_points;
    std::vector<engine::Vec3> start_points;
    engine::Color clear_color{0.35f, 0.55f, 0.75f, 1.f};
    uint64_t file_hash = 0;                 // of the file's bytes: keys the baked navigation mesh
};

inline constexpr float kGroundThickness = 1.f;

// Fails with "arena file <path>: <what is wrong>". Safe to call off the game thread.
engine::Result<ArenaDesc> read_arena_file(const std::string& path);

// <data>/arenas/<scene_name>.json, <data> being the installed data folder, else the source tree's
// assets; empty unless the name is only letters, digits and '_'.
std::string arena_path(const std::string& scene_name);

engine::NavMeshInput to_nav_input(const ArenaDesc& arena);

}  // namespace content
