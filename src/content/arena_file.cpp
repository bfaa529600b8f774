/*
 * Turns an arena's JSON text into a checked ArenaDesc, and an ArenaDesc into the boxes a
 * navigation mesh is built from. read_arena_file() loads and parses the text, then parse_arena()
 * pulls every value through one Checker. The first failed check ends the parse, and its message
 * waits in the Checker until read_arena_file() puts the file's path in front of it. Boundary walls
 * are not listed in the file but derived from the ground's size, so the ground has to be read
 * first.
 */
#include "content/arena_file.h"

#include "engine/core/file_read.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/data_dirs.h"
#include "engine/nav/nav_bake.h"

namespace content {

using engine::Color;
using engine::Vec3;
using nlohmann::json;

namespace {

// Reads values out of the parsed file; the first problem found is kept as `problem`.
class Checker {
public:
    std::string problem;

    // Returns false so that a check can report and leave in one statement. It overwrites any
    // earlier text, so callers must stop at the first false for the first problem to be the one
    // reported.
    bool fail(const std::string& field, const std::string& what) {
        problem = field + " " + what;
        return false;
    }

    // n finite numbers; `positive`: each above zero.
    bool numbers(const json* v, const std::string& field, int n, float* out, bool positive = false) {
        const std::string expected = fmt::format("must be {} {}numbers", n, positive ? "positive " : "");
        if (!v) return fail(field, "is missing");
        if (!v->is_array() || static_cast<int>(v->size()) != n) return fail(field, expected);
        for (int i = 0; i < n; ++i) {
            const json& e = (*v)[static_cast<size_t>(i)];
            if (!e.is_number()) return fail(field, expected);
            out[i] = e.get<float>();
            // Tested after narrowing to float: 1e39 is a fine double but becomes infinite here. On
            // a failure `out` may already hold the earlier numbers.
            if (!std::isfinite(out[i])) return fail(field, "must be finite numbers");
            // Also refuses a positive number too small for a float, such as 1e-60, which has
            // become 0 by now.
            if (positive && !(out[i] > 0.f)) return fail(field, expected);
        }
        return true;
    }

    // A missing value is an error here, so a caller with an optional number looks it up first, as
    // box() does for rotation_y.
    bool number(const json* v, const std::string& field, float& out, bool positive) {
        if (!v) return fail(field, "is missing");
        if (!v->is_number()) return fail(field, positive ? "must be a positive number" : "must be a number");
        out = v->get<float>();
        if (!std::isfinite(out)) return fail(field, "must be a finite number");
        if (positive && !(out > 0.f)) return fail(field, "must be a positive number");
        return true;
    }

    bool vec3(const json* v, const std::string& field, Vec3& out, bool positive = false) {
        float f[3];
        if (!numbers(v, field, 3, f, positive)) return false;
        out = {f[0], f[1], f[2]};
        return true;
    }

    // Absent leaves `out` as it is.
    bool color(const json* v, const std::string& field, Color& out) {
        if (!v) return true;
        // Anything but an array counts as length 0 and so gets the same message as a wrong length.
        const int n = v->is_array() ? static_cast<int>(v->size()) : 0;
        if (n != 3 && n != 4) return fail(field, "must be 3 or 4 numbers from 0 to 1");
        // With three numbers the fourth keeps this 1, an opaque colour that also passes the range
        // check below.
        float f[4] = {0.f, 0.f, 0.f, 1.f};
        if (!numbers(v, field, n, f)) return false;
        for (float c : f)
            if (c < 0.f || c > 1.f) return fail(field, "must be 3 or 4 numbers from 0 to 1");
        out = {f[0], f[1], f[2], f[3]};
        return true;
    }

    // On nullptr the problem is already recorded, so the caller only has to return.
    const json* object(const json& parent, const char* key, const std::string& field) {
        const json* v = find(parent, key);
        if (!v) {
            fail(field, "is missing");
            return nullptr;
        }
        if (!v->is_object()) {
            fail(field, "must be an object");
            return nullptr;
        }
        return v;
    }

    // The result points into the parsed tree and is valid only while that tree lives. A key set to
    // null is still found, so "color": null fails as a wrong type instead of counting as absent.
    static const json* find(const json& parent, const char* key) {
        const auto it = parent.find(key);
        return it == parent.end() ? nullptr : &*it;
    }

    // Appends to `out` as it goes, naming a bad entry by its index, such as nav[2].position.
    // Points before the bad one stay in `out`, which does no harm because parse_arena() then drops
    // the whole arena.
    bool points(const json& root, const char* key, std::vector<Vec3>& out) {
        const json* list = find(root, key);
        if (!list) return fail(key, "is missing");
        if (!list->is_array()) return fail(key, "must be an array");
        if (list->empty()) return fail(key, "must hold at least one point");
        for (size_t i = 0; i < list->size(); ++i) {
            const std::string field = fmt::format("{}[{}]", key, i);
            const json& e = (*list)[i];
            if (!e.is_object()) return fail(field, "must be an object");
            Vec3 p;
            if (!vec3(find(e, "position"), field + ".position", p)) return false;
            out.push_back(p);
        }
        return true;
    }

    bool box(const json& e, const std::string& field, ArenaBox& out) {
        if (!e.is_object()) return fail(field, "must be an object");
        if (!vec3(find(e, "position"), field + ".position", out.position)) return false;
        if (!vec3(find(e, "size"), field + ".size", out.size, true)) return false;
        if (const json* r = find(e, "rotation_y"); r && !number(r, field + ".rotation_y", out.rotation_y, false))
            return false;
        return color(find(e, "color"), field + ".color", out.color);
    }
};



// Four walls just outside the ground, long ones over the corners so there is no gap.
void boundary_walls(ArenaDesc& arena, float height, float thickness, Color color) {
    // For a 40 by 20 ground with walls 3 high and 1 thick, the long walls are 42 along x and
    // centred at z = -10.5 and 10.5, so their inner faces meet the ground's edge at 10. The side
    // walls are 20 along z at x = -20.5 and 20.5, and the extra 1 at each end of the long walls
    // fills the corners. A centre at y = 1.5 puts the wall's foot on the ground's top face.
    const float hx = arena.ground.size.x * 0.5f, hz = arena.ground.size.z * 0.5f;
    const float y = height * 0.5f;
    const float along_x = arena.ground.size.x + 2.f * thickness;
    const float off_x = hx + thickness * 0.5f, off_z = hz + thickness * 0.5f;
    arena.walls = {
        {{0.f, y, -off_z}, {along_x, height, thickness}, 0.f, color},
        {{0.f, y, off_z}, {along_x, height, thickness}, 0.f, color},
        {{-off_x, y, 0.f}, {thickness, height, arena.ground.size.z}, 0.f, color},
        {{off_x, y, 0.f}, {thickness, height, arena.ground.size.z}, 0.f, color},
    };
}

std::optional<ArenaDesc> parse_arena(const json& root, Checker& check) {
    if (!root.is_object()) {
        check.problem = "top level must be an object";
        return std::nullopt;
    }
    ArenaDesc arena;

    const json* ground = check.object(root, "ground", "ground");
    // Not initialised: it is read only after numbers() has succeeded and filled both.
    float size[2];
    if (!ground || !check.numbers(Checker::find(*ground, "size"), "ground.size", 2, size, true) ||
        !check.color(Checker::find(*ground, "color"), "ground.color", arena.ground.color))
        return std::nullopt;
    // Half the thickness down, so that the top face lies at y = 0. The file's second size number
    // is the depth and goes to z.
    arena.ground.position = {0.f, -kGroundThickness * 0.5f, 0.f};
    arena.ground.size = {size[0], kGroundThickness, size[1]};

    const json* walls = check.object(root, "walls", "walls");
    float height = 0.f, thickness = 0.f;
    Color wall_color{0.45f, 0.45f, 0.5f, 1.f};
    if (!walls || !check.number(Checker::find(*walls, "height"), "walls.height", height, true) ||
        !check.number(Checker::find(*walls, "thickness"), "walls.thickness", thickness, true) ||
        !check.color(Checker::find(*walls, "color"), "walls.color", wall_color))
        return std::nullopt;
    boundary_walls(arena, height, thickness, wall_color);

    // Without this key the arena simply has no obstacles; an empty array means the same.
    if (const json* obstacles = Checker::find(root, "obstacles")) {
        if (!obstacles->is_array()) {
            check.fail("obstacles", "must be an array");
            return std::nullopt;
        }
        for (size_t i = 0; i < obstacles->size(); ++i) {
            ArenaBox b;
            if (!check.box((*obstacles)[i], fmt::format("obstacles[{}]", i), b)) return std::nullopt;
            arena.obstacles.push_back(b);
        }
    }

    if (!check.points(root, "nav", arena.nav_points) || !check.points(root, "start_pos", arena.start_points) ||
        !check.color(Checker::find(root, "clear_color"), "clear_color", arena.clear_color))
        return std::nullopt;
    return arena;
}

}  // namespace

engine::Result<ArenaDesc> read_arena_file(const std::string& path) {
    auto fail = [&](const std::string& what) {
        return engine::Result<ArenaDesc>::fail(fmt::format("arena file {}: {}", path.empty() ? "(no path)" : path, what));
    };
    if (path.empty()) return fail("cannot open");
    auto file = engine::read_regular_file(path, engine::max_arena_file_size);
    if (!file) return fail("cannot open: " + file.error);
    const std::string text = std::move(*file);
    try {
        const json root = json::parse(text);
        Checker check;
        auto arena = parse_arena(root, check);
        if (!arena) return fail(check.problem);
        // Hashes the text as read, not the parsed values, so even a change of spacing gives
        // another hash and with it another bake key.
        arena->file_hash = engine::bake_hash(text);
        return engine::Result<ArenaDesc>::ok(std::move(*arena));
    } catch (const json::exception& e) {
        // Syntax errors and numbers too large for a double; drop the "[json.exception...] " prefix.
        const std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at ..." is cut to start at "parse error";
        // a message without "] " is kept whole.
        const auto cut = what.find("] ");
        return fail("invalid JSON: " + (cut == std::string::npos ? what : what.substr(cut + 2)));
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

// The name becomes part of a path, so separators and dots are refused: "../x" gives an empty path,
// which read_arena_file() reports as "(no path)".
std::string arena_path(const std::string& scene_name) {
    if (scene_name.empty()) return {};
    for (char c : scene_name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!plain) return {};
    }
    const std::string& installed = engine::installed_data_dir();
    return (installed.empty() ? std::string(TA_ASSET_DIR) : installed) + "/arenas/" + scene_name + ".json";
}

// Walls and obstacles both become obstacles of the mesh. Colours and marker points are left out.
engine::NavMeshInput to_nav_input(const ArenaDesc& arena) {
    engine::NavMeshInput in;
    in.ground.push_back({arena.ground.position, arena.ground.size, arena.ground.rotation_y});
    for (const auto* list : {&arena.walls, &arena.obstacles})
        for (const ArenaBox& b : *list) in.obstacles.push_back({b.position, b.size, b.rotation_y});
    return in;
}

}  // namespace content
