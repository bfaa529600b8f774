/*
 * Builds a read-only picture of a match from the world's objects. read_match() takes the human
 * from its control component, walks all objects once for runners, arena, camera and HUD, then
 * fetches pickups and segments by tag. Objects are recognised by component, tag or name, so
 * renaming one in the arena's builder changes what is found here. Results hold pointers and string
 * views into live objects, not copies.
 */
#include "match/match_view.h"

#include <string>

#include "engine/core/object.h"
#include "engine/core/renderer.h"
#include "engine/core/world.h"
#include "hud/GAME_MENU.h"
#include "match/GAME_NAMES.h"
#include "match/Player.h"
#include "match/Player_Control.h"
#include "match/Tail_Cube.h"

namespace match_view {

namespace {

constexpr std::string_view kSegmentTag = "tail";
constexpr std::string_view kPickupTag = "plusitem";
constexpr std::string_view kSpentName = "ALL_DIE";

Runner runner_of(const engine::Object& o, const Player& p) {
    Runner r;
    r.object = &o;
    r.team = p.Player_name;
    if (p.team_mat) r.color = p.team_mat->color;
    // Position comes from the root, while the heading below comes from "A" and keeps its default
    // when that child is missing.
    r.position = o.transform().position();
    // The runner's model faces along its child "A"; the root turns with the agent.
    if (const engine::Object* a = o.child("A")) r.heading = a->transform().forward();
    r.alive = p.is_Player;
    r.human = p.ORG_PLAYER;
    r.active = o.active_in_hierarchy();
    r.camera = p.m_Camera.get();
    return r;
}

bool in_arena(const engine::Object& o) {
    return o.parent() && o.parent()->name == arena_names::kArena;
}

bool is_edge(const engine::Object& o) {
    return o.name == arena_names::kGround || o.name.rfind(arena_names::kWallPrefix, 0) == 0;
}

// Boxes about their centres, as the arena's builder makes them.
void widen(std::optional<Extent>& extent, const engine::Object& o) {
    // A box centred at x 10, z 0 with scale 4 by 2 covers x 8 to 12 and z -1 to 1.
    const engine::Vec3 p = o.transform().position(), half = o.transform().lossy_scale() * 0.5f;
    const engine::Vec2 lo(p.x - half.x, p.z - half.z), hi(p.x + half.x, p.z + half.z);
    // The first box seeds the extent; starting from zeros would wrongly pull the origin into it.
    if (!extent) extent = Extent{lo, hi};
    extent->min = glm::min(extent->min, lo);
    extent->max = glm::max(extent->max, hi);
}

}  // namespace

std::optional<Segment> read_segment(const engine::Object& o, double now) {
    if (o.tag != kSegmentTag) return std::nullopt;
    Segment s;
    s.object = &o;
    s.position = o.transform().position();
    s.spent = o.name == kSpentName;
    // After expiry the name is no longer a team's, so the team stays empty.
    if (!s.spent) s.team = o.name;
    // With cool 3 and a drop at time 10, a reading at 12 gives 1 second left and one at 13.05
    // gives -0.05.
    if (const auto* tail = o.get<Tail_Cube>()) s.seconds_left = double(tail->cool) - (now - tail->dropped_at);
    return s;
}

std::optional<Runner> read_human(const engine::World& world) {
    const auto* control = world.find_first<Player_Control>();
    if (!control) return std::nullopt;
    const engine::Object& o = control->object();
    const auto* p = o.get<Player>();
    if (!p) return std::nullopt;
    return runner_of(o, *p);
}

void read_pickups(const engine::World& world, std::vector<Pickup>& out) {
    out.clear();
    for (const engine::Object* o : world.find_with_tag(kPickupTag)) out.push_back({o, o->transform().position()});
}

void read_match(const engine::World& world, Match_View& view) {
    view.human = read_human(world);
    view.runners.clear();
    view.arena.clear();
    view.arena_extent.reset();
    view.overview.reset();
    view.hud = false;
    view.game_over_panel = nullptr;
    world.for_each_object([&](const engine::Object& o) {
        if (const auto* p = o.get<Player>()) {
            view.runners.push_back(runner_of(o, *p));
            // A runner's object is not examined as an arena piece, camera or HUD.
            return;
        }
        if (in_arena(o)) {
            // Inactive floor and walls still count towards the extent, though only active pieces
            // are listed.
            if (is_edge(o)) widen(view.arena_extent, o);
            if (o.active_in_hierarchy()) view.arena.push_back({&o, o.name == arena_names::kGround});
        }
        if (o.name == arena_names::kOverviewCamera) {
            if (o.get<engine::Camera>())
                view.overview = Camera_Placement{o.transform().position(), o.transform().forward()};
            else
                view.overview.reset();
        }
        // The first menu met wins; later ones are ignored.
        if (const auto* menu = o.get<GAME_MENU>(); menu && !view.hud) {
            view.hud = true;
            view.game_over_panel = menu->GaemOver_Pan.get();
        }
    });
    read_pickups(world, view.pickups);
    view.segments.clear();
    const double now = world.time().time;
    for (const engine::Object* o : world.find_with_tag(kSegmentTag))
        if (std::optional<Segment> s = read_segment(*o, now)) view.segments.push_back(*s);
}

const std::string& name_glyphs() {
    static const std::string glyphs = [] {
        std::string out;
        for (const std::string& name : GAME_NAMES::Name_List)
            for (std::size_t i = 0; i < name.size();) {
                // One UTF-8 sequence: its lead byte says how long it is.
                const unsigned char lead = static_cast<unsigned char>(name[i]);
                // A lead byte of 0x41 gives 1, 0xC3 gives 2 and 0xE4 gives 3. This relies on the
                // names being valid UTF-8, since continuation bytes are not checked.
                const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
                const std::string one = name.substr(i, n);
                // Searching for the whole sequence keeps each character once, in order of first
                // appearance.
                if (out.find(one) == std::string::npos) out += one;
                i += n;
            }
        return out;
    }();
    return glyphs;
}

}  // namespace match_view
