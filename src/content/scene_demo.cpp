/*
 * Registers a trail piece template and a scene whose builder lays out a floor, a grid of posts, a
 * flyer with its camera and a hint text. The builder loads the trail piece by the name
 * register_demo gave it, so registration has to come before the scene is built. Body and camera
 * are children of the flyer and follow its moves and turns.
 */
#include "content/scene_demo.h"

#include "content/mesh_part.h"
#include "engine/core/renderer.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "frontend/Game.h"

namespace content {

namespace {

using engine::Color;
using engine::MeshKind;
using engine::Object;
using engine::Vec3;
using engine::World;

// A unit piece; the demo scales each copy up twenty times.
Object& build_tail_piece(World& w) {
    return mesh_part(w, nullptr, "Tail", MeshKind::Cube, Vec3(0.f), Vec3(1.f), {0.3f, 0.95f, 1.f, 0.85f});
}

void build_demo(World& w, engine::Scene&, const engine::ScenePayload&) {
    w.create_object("Directional Light").add<engine::Light>();

    // Posts on a wide grid, off the flyer's start, so straight flight and turns read against the ground.
    constexpr float kSpacing = 300.f;
    constexpr int kPosts = 8;
    mesh_part(w, nullptr, "Floor", MeshKind::Cube, {0.f, -40.f, 0.f}, {20000.f, 2.f, 20000.f}, {0.12f, 0.14f, 0.2f, 1.f});
    // The half step keeps posts off both axes: x runs from -8 to 7, so centres run from -7.5 * 300
    // = -2250 to 2250, and the nearest stand 150 to each side of the flyer's start.
    for (int x = -kPosts; x < kPosts; ++x)
        for (int z = -kPosts; z < kPosts; ++z)
            mesh_part(w, nullptr, "Post", MeshKind::Cylinder, {(float(x) + 0.5f) * kSpacing, -10.f, (float(z) + 0.5f) * kSpacing},
                 {10.f, 30.f, 10.f}, {0.45f, 0.38f, 0.7f, 1.f});

    Object& flyer = w.create_object(demo_names::kFlyer);
    flyer.transform().set_position({0.f, 20.f, 0.f});
    Object& body = mesh_part(w, &flyer, "Body", MeshKind::Capsule, Vec3(0.f), {8.f, 14.f, 8.f}, {1.f, 0.5f, 0.2f, 1.f});
    // Only the body is turned; the flyer's own axes, which the camera hangs from, stay level.
    body.transform().set_local_rotation(engine::euler_degrees(90.f, 0.f, 0.f));   // lying along the flight
    Game& game = flyer.add<Game>();
    game.Tail = w.resources().load(demo_names::kTail);

    // The camera rides behind and above the flyer.
    Object& camera = w.create_object("Main Camera", &flyer);
    // Set before look_at, which aims from where the camera stands. The flyer is already at height
    // 20, so the camera starts at height 130.
    camera.transform().set_local_position({0.f, 110.f, -220.f});
    camera.transform().look_at(flyer.transform().position() + Vec3{0.f, 0.f, 100.f});
    auto& cam = camera.add<engine::Camera>();
    cam.far_plane = 6000.f;
    cam.clear_color = {0.05f, 0.06f, 0.1f, 1.f};

    Object& canvas = w.create_object("Canvas");
    canvas.add<engine::Canvas>();
    Object& hint = w.create_object("Hint", &canvas);
    engine::add_ui_rect(hint, {0.5f, 0.f}, {0.5f, 0.f}, {0.f, 30.f}, {1000.f, 60.f});
    auto& t = hint.add<engine::Text>();
    t.text = "Hold to fly, drag sideways to turn";
    t.font_size = 36.f;
    t.color = {0.85f, 0.9f, 1.f, 1.f};
}

}  // namespace

void register_demo(World& world) {
    world.resources().add_template(demo_names::kTail, build_tail_piece);
    engine::scenes(world).register_scene(demo_names::kScene, engine::SceneDef{nullptr, build_demo});
}

}  // namespace content
