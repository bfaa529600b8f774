/*
 * Turns an arena's prepared data into world objects. Registration stores two callbacks per scene:
 * one starts the prepare job, the other takes its ArenaPrepared payload, installs the navigation
 * mesh and then creates the light, boxes, tagged points, overview camera and MAP object. The crowd
 * options are a single process-wide value read each time an arena is built, so a change reaches
 * the next arena built, not one already up.
 */
#include "content/arena_scenes.h"

#include "content/arena_crowd.h"

#include <string>

#include "content/arena_file.h"
#include "content/arena_nav.h"
#include "content/arena_prepare.h"
#include "engine/core/dump.h"
#include "engine/core/log.h"
#include "engine/core/renderer.h"
#include "engine/core/world.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_manager.h"
#include "match/GAME_SUPER.h"
#include "match/MAP.h"
#include "match/layers.h"
#include "match/match_view.h"

namespace content {

namespace {

using engine::Object;
using engine::Vec3;
using engine::World;

// Position and rotation are set in world space and the size as local scale, which agree because
// the parent is left untransformed. The box gets a renderer but no collider here.
void add_box(World& w, Object& parent, const std::string& name, const ArenaBox& box) {
    auto& o = w.create_object(name, &parent);
    o.transform().set_position(box.position);
    o.transform().set_rotation(engine::euler_degrees(0.f, box.rotation_y, 0.f));
    o.transform().set_local_scale(box.size);
    auto& r = o.add<engine::MeshRenderer>();
    r.mesh = engine::MeshKind::Cube;
    r.material().color = box.color;
}

Object& marker(World& w, Object& parent, const std::string& name, const char* tag, const Vec3& at) {
    auto& o = w.create_object(name, &parent);
    o.tag = tag;
    o.transform().set_position(at);
    return o;
}

// Bots steer every frame. Measured over 400 matches in bench_crowd against this crowd, every
// cheaper one (a step every 2 or 3 frames, a neighbour range of 8) kept the stuck share within a
// few hundredths of a point but moved a per-arena figure by more than 5 % (MAP_3's re-targets).
engine::CrowdOptions& crowd_setting() {
    // Made on first use and returned by reference, so the setter below writes the same object the
    // getter reads.
    static engine::CrowdOptions options;
    return options;
}

void build_arena(World& w, const ArenaPrepared& arena) {
    if (!arena.note.empty()) engine::log_line(arena.note);
    engine::nav(w).set_mesh(arena.mesh, arena_crowd());
    const ArenaDesc& d = arena.desc;

    auto& light = w.create_object("Directional Light");
    light.add<engine::Light>();

    auto& ground = w.create_object(arena_names::kArena);
    add_box(w, ground, arena_names::kGround, d.ground);
    // Names count from 1 while the index starts at 0: d.walls[0] gets the suffix " 1".
    for (size_t i = 0; i < d.walls.size(); ++i)
        add_box(w, ground, std::string(arena_names::kWallPrefix) + " " + std::to_string(i + 1), d.walls[i]);
    for (size_t i = 0; i < d.obstacles.size(); ++i)
        add_box(w, ground, "Obstacle " + std::to_string(i + 1), d.obstacles[i]);

    auto& points = w.create_object("Points");
    for (size_t i = 0; i < d.nav_points.size(); ++i) marker(w, points, "nav " + std::to_string(i + 1), "nav", d.nav_points[i]);
    for (size_t i = 0; i < d.start_points.size(); ++i)
        marker(w, points, "start " + std::to_string(i + 1), "start_pos", d.start_points[i]);

    // The camera seen before the human leader's own comes in, and the sky colour of the arena.
    auto& overview = w.create_object(arena_names::kOverviewCamera);
    // About 98 units from the origin, which it faces steeply from above, with world +z towards the
    // top of the screen.
    overview.transform().set_position({0.f, 90.f, -40.f});
    overview.transform().look_at(Vec3(0.f), {0.f, 0.f, 1.f});
    overview.add<engine::Camera>().clear_color = d.clear_color;

    // Comes last, so the boxes and the tagged points already exist when the MAP component is
    // added.
    auto& setup = w.create_object("MAP");
    engine::Collider::box(setup, {2.f, 2.f, 2.f}, match_layers::kArena, {0.f, 1.f, 0.f});
    setup.add<MAP>();
}

}  // namespace

// Returns a copy: altering the result changes nothing until it is handed to set_arena_crowd().
engine::CrowdOptions arena_crowd() { return crowd_setting(); }
void set_arena_crowd(const engine::CrowdOptions& options) { crowd_setting() = options; }

void register_arena_scenes(World& w) {
    match_layers::configure(engine::physics(w));
    // These are callbacks, so each value is read when it is asked for, not frozen at registration.
    engine::register_static(w, "GAME_SUPER.Play_YN", [] { return GAME_SUPER::Play_YN; });
    engine::register_static(w, "GAME_SUPER.nav_cnt", [] { return GAME_SUPER::nav_cursor(); });
    engine::register_static(w, "GAME_SUPER.start_cnt", [] { return GAME_SUPER::start_cursor(); });
    engine::register_static(w, "GAME_SUPER.m_color", [] { return GAME_SUPER::color_pool(); });
    for (int n = 1; n <= 4; ++n) {
        // The prepare callback captures the name by copy, as it runs long after this loop
        // iteration has ended.
        const std::string name = "MAP_" + std::to_string(n);
        engine::scenes(w).register_scene(
            name, engine::SceneDef{nullptr,
                                   [](World& world, engine::Scene&, const engine::ScenePayload& payload) {
                                       // The cast is unchecked: the payload must be the non-null
                                       // ArenaPrepared that this scene's prepare job produced.
                                       build_arena(world, *std::static_pointer_cast<ArenaPrepared>(payload));
                                   },
                                   [name] { return arena_prepare(name, baked_data_dir()); }});
    }
}

}  // namespace content
