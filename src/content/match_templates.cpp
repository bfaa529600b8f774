/*
 * Registers, by path, what a match spawns: team materials, the runner, the trail segment, the
 * pickup and the blasts. Templates are builder functions that create their objects in a world when
 * run, so registering them creates none. The runner's builder itself loads "Player/Tail", so that
 * path has to be registered before the first runner is built.
 */
#include "content/match_templates.h"

#include <string>

#include "content/mesh_part.h"
#include "content/skins.h"
#include "engine/core/renderer.h"
#include "engine/core/world.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/physics.h"
#include "match/Player.h"
#include "match/Plus_Item.h"
#include "match/Tail_Cube.h"
#include "match/layers.h"

namespace content {

namespace {

using engine::Color;
using engine::MeshKind;
using engine::Object;
using engine::Vec3;
using engine::World;

// Twenty team colours, far apart in hue and lightness.
constexpr Color kTeamColors[20] = {
    {0.90f, 0.10f, 0.10f, 1}, {0.10f, 0.45f, 0.95f, 1}, {0.10f, 0.80f, 0.20f, 1}, {1.00f, 0.85f, 0.00f, 1},
    {0.60f, 0.15f, 0.85f, 1}, {1.00f, 0.50f, 0.00f, 1}, {0.00f, 0.85f, 0.85f, 1}, {1.00f, 0.35f, 0.70f, 1},
    {0.45f, 0.25f, 0.10f, 1}, {0.55f, 0.95f, 0.30f, 1}, {0.05f, 0.15f, 0.50f, 1}, {0.95f, 0.95f, 0.95f, 1},
    {0.15f, 0.15f, 0.15f, 1}, {0.55f, 0.00f, 0.20f, 1}, {0.00f, 0.45f, 0.35f, 1}, {0.75f, 0.65f, 1.00f, 1},
    {0.95f, 0.75f, 0.55f, 1}, {0.50f, 0.50f, 0.00f, 1}, {0.40f, 0.70f, 1.00f, 1}, {0.70f, 0.70f, 0.70f, 1},
};

// Blasts grow and fade over their half second.
class Blast : public engine::Component {
public:
    // The base scale is read at start rather than at construction, so growth is relative to
    // whatever scale the object has by then.
    void start() override { base_ = transform().local_scale(); born_ = world().time().time; }
    void update() override {
        const float t = float(world().time().time - born_) / 0.5f;
        // After 0.25 s t is 0.5 and the scale 1.75 times the base; from 0.5 s on, the min holds it
        // at 2.5 times.
        transform().set_local_scale(base_ * (1.f + 1.5f * std::min(t, 1.f)));
    }
    const char* type_name() const override { return "Blast"; }

private:
    Vec3 base_{1.f};
    double born_ = 0.0;
};

Object& child(World& w, Object& parent, const char* name, Vec3 local) {
    auto& o = w.create_object(name, &parent);
    o.transform().set_local_position(local);
    return o;
}

Object& build_runner(World& w) {
    auto& root = w.create_object("MAIN_Player");
    auto& player = root.add<Player>();
    auto& agent = root.add<engine::NavAgent>();
    agent.params.speed = 5.f;
    agent.params.acceleration = 20.f;
    agent.params.radius = 0.5f;
    // Without avoidance two bots meeting head-on stall; the human leader turns it off.
    agent.params.avoidance = engine::Avoidance::low;
    // The centre is raised by 0.8, half of the 1.6 height, so the capsule stands on the root's
    // origin instead of being half sunk in the ground.
    engine::Collider::capsule(root, 0.45f, 1.6f, match_layers::kRunner, {0.f, 0.8f, 0.f});

    auto& a = child(w, root, "A", Vec3(0.f));
    // Skin numbers start at 1 and include Skin_count itself.
    for (int skin = 1; skin <= GAME_SUPER::Skin_count; ++skin) add_skin_slot(w, skin, a);
    mesh_part(w, &a, "Players", MeshKind::Cylinder, {0.f, 0.02f, 0.f}, {0.9f, 0.02f, 0.9f}, {0.f, 0.f, 0.f, 0.35f});
    auto& po = child(w, a, "PO", {0.f, 0.4f, -1.0f});
    // A flat arrow ahead of the runner; its tint takes the team colour.
    auto& waygo = mesh_part(w, &a, "waygo", MeshKind::Cone, {0.f, 0.05f, 2.6f}, {0.6f, 0.6f, 0.05f}, {1.f, 1.f, 1.f, 0.8f});
    // The quarter turn about x swaps the y and z extents: the 0.6 y scale now runs along the
    // runner's z, and the thin 0.05 z scale becomes the height, which makes the arrow flat.
    waygo.transform().set_local_rotation(engine::euler_degrees(90.f, 0.f, 0.f));
    waygo.get<engine::MeshRenderer>()->material().set_color("_TintColor", {1.f, 1.f, 1.f, 1.f});

    child(w, root, "B", Vec3(0.f));
    auto& cam = child(w, root, "MainCamera", {0.f, 26.f, -11.f});
    // The target is the camera's own position plus its negated local offset, (0, 26, -11) + (0,
    // -26, 11), which is the runner's origin.
    cam.transform().look_at(cam.transform().position() + Vec3(0.f, -26.f, 11.f), {0.f, 0.f, 1.f});
    auto& camera = cam.add<engine::Camera>();
    camera.fov_degrees = 55.f;
    camera.depth = 1;  // over the arena's overview camera
    camera.clear_color = {0.55f, 0.75f, 0.95f, 1.f};
    // Every runner carries a camera, so it starts inactive; otherwise each one built would bring a
    // view drawn over the arena's.
    cam.set_active(false);
    // Centred 2.2 ahead with radius 1.6, the sensor spans from 0.6 to 3.8 in front of the root and
    // so begins beyond the body capsule's 0.45.
    auto& sensor = child(w, root, "COM_1", {0.f, 0.5f, 2.2f});
    engine::Collider::sphere(sensor, 1.6f, match_layers::kSensor);

    player.m_Camera = cam.ref();
    player.m_Tail = w.resources().load("Player/Tail");
    player.PO = po.ref();
    player.m_waygo = waygo.ref();
    return root;
}

Object& build_segment(World& w) {
    auto& o = w.create_object("Tail");
    o.tag = "tail";
    o.transform().set_local_scale({0.75f, 0.6f, 0.75f});
    o.add<engine::MeshRenderer>().mesh = MeshKind::Cube;  // takes the team material when dropped
    engine::Collider::box(o, Vec3(1.f), match_layers::kSegment);
    o.add<Tail_Cube>();
    return o;
}

Object& build_pickup(World& w) {
    auto& o = w.create_object("Plus_Item");
    o.tag = "plusitem";
    mesh_part(w, &o, "Gem", MeshKind::Sphere, {0.f, 0.6f, 0.f}, Vec3(0.8f), {1.f, 0.85f, 0.1f, 1.f});
    // Shares the gem's centre, and its 0.6 radius at height 0.6 reaches down to the ground.
    engine::Collider::sphere(o, 0.6f, match_layers::kPickup, {0.f, 0.6f, 0.f});
    o.add<Plus_Item>();
    return o;
}

// The object is named after the part of the path behind the first slash: "ITEMS/boom" gives
// "boom". Without a slash find() returns npos, npos + 1 wraps to 0 and the whole path is used. The
// lambda captures by copy because it outlives this call. The size sits on the "FX" child and Blast
// scales the root, so the two multiply: size 0.8 ends at 2.0.
void add_blast(World& w, const std::string& path, MeshKind mesh, Color color, float size) {
    w.resources().add_template(path, [mesh, color, size, name = path.substr(path.find('/') + 1)](World& world) -> Object& {
        auto& o = world.create_object(name);
        mesh_part(world, &o, "FX", mesh, {0.f, 0.5f, 0.f}, Vec3(size), color);
        o.add<Blast>();
        return o;
    });
}

}  // namespace

void register_match_templates(World& w) {
    // Material numbers run from 1 to 20 and the colour table from 0 to 19, so "Color/Color_1"
    // takes kTeamColors[0]; the loop's bound and the table's length must change together.
    for (int n = 1; n <= 20; ++n) {
        engine::Material m;
        m.name = "Color/Color_" + std::to_string(n);
        m.color = kTeamColors[n - 1];
        w.resources().add_material(m.name, m);
    }
    w.resources().add_template("Player/Tail", build_segment);
    w.resources().add_template("Player/MAIN_Player", build_runner);
    w.resources().add_template("ITEMS/Plus_Item", build_pickup);
    add_blast(w, "ITEMS/PLUS_ITEM_FBX", MeshKind::Sphere, {1.f, 0.9f, 0.3f, 0.7f}, 0.8f);
    add_blast(w, "ITEMS/DIE_BOOM", MeshKind::Sphere, {1.f, 0.35f, 0.1f, 0.8f}, 1.f);
    add_blast(w, "ITEMS/boom", MeshKind::Cube, {1.f, 0.95f, 0.8f, 0.7f}, 0.6f);
    add_blast(w, "ITEMS/star_FX", MeshKind::Cone, {1.f, 1.f, 0.4f, 0.8f}, 0.7f);
}

}  // namespace content
