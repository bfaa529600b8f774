#pragma once
// Match_View: a match as those who only look at it see it (the window's presenter, the autopilot,
// the window's keys): runners with their team, colour, heading and whether they are in play,
// pickups, the trail's segments with the life they have left, the arena's floor and walls, the
// overview camera and the game-over panel. It is read from the world on the rules' side, so no
// reader needs an object's name or a runner's fields, and a segment's life left is worked out here
// alone. A view holds pointers into the world and names of its runners: read it before the world
// steps again.
//
//   read_match(world, view)      the whole picture, refilled in place (capacity kept)
//   read_human(world)            the human leader's runner alone
//   read_pickups(world, out)     the pickups alone
//   read_segment(object, now)    one object seen as a segment (or not one)
//   name_glyphs()                every character a team name can hold
//   arena_names                  the names the arena's builder gives the pieces read here
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class World;
class Object;
}  // namespace engine

namespace arena_names {
inline constexpr const char* kArena = "Arena";             // the parent of the floor, walls and obstacles
inline constexpr const char* kGround = "Ground";           // the floor
inline constexpr const char* kWallPrefix = "Wall";         // "Wall 1", "Wall 2", ...
inline constexpr const char* kOverviewCamera = "Overview Camera";
}  // namespace arena_names

namespace match_view {

struct Runner {
    const engine::Object* object = nullptr;
    std::string_view team;                      // its team's name
    std::optional<engine::Color> color;         // its team's colour, once it has one
    engine::Vec3 position{0.f};
    engine::Vec3 heading = engine::kForward;    // the way it faces
    bool alive = false;                         // in play; once out, never back
    bool human = false;                         // the human leader
    bool active = false;                        // its object is active (an out bot's is parked, inactive)
    const engine::Object* camera = nullptr;     // its own follow camera, if it has one
};

struct Pickup {
    const engine::Object* object = nullptr;
    engine::Vec3 position{0.f};
};

struct Segment {
    const engine::Object* object = nullptr;
    engine::Vec3 position{0.f};
    std::string_view team;    // whose it is while live; empty once spent
    bool spent = false;       // expired: deadly to every runner, its blast under way
    // Until it expires (negative after); a segment without a timer never does.
    double seconds_left = std::numeric_limits<double>::infinity();
};

struct Arena_Piece {
    const engine::Object* object = nullptr;
    bool floor = false;       // else a wall or an obstacle
};

struct Extent {               // x and z of the outer edges of the floor and walls
    engine::Vec2 min{0.f}, max{0.f};
};

struct Camera_Placement {
    engine::Vec3 eye{0.f};
    engine::Vec3 forward = engine::kForward;
};

struct Match_View {
    std::optional<Runner> human;             // the human leader, while its object is active
    std::vector<Runner> runners;             // every runner, parked ones too, in creation order
    std::vector<Pickup> pickups;             // active ones, in creation order
    std::vector<Segment> segments;           // active ones, in the order they were dropped
    std::vector<Arena_Piece> arena;          // active floor, walls and obstacles
    std::optional<Extent> arena_extent;      // none without an arena
    std::optional<Camera_Placement> overview;
    bool hud = false;                        // a match's HUD is loaded (shown or not)
    const engine::Object* game_over_panel = nullptr;
};

void read_match(const engine::World& world, Match_View& view);
std::optional<Runner> read_human(const engine::World& world);
void read_pickups(const engine::World& world, std::vector<Pickup>& out);
// `object` as a trail segment at world time `now`; none when it is not one.
std::optional<Segment> read_segment(const engine::Object& object, double now);
// The bot names' characters, each once, in UTF-8: what a team's label may need drawn.
const std::string& name_glyphs();

}  // namespace match_view
