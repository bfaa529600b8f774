/*
 * Assembles the figure of a skin from five primitive parts, with colours and hat taken from a
 * table. There are two ways in: build_skin_model makes a root object and fills it at once, while
 * add_skin_slot makes an inactive object carrying a Skin_Model, whose start() fills it later. Both
 * end in build_skin_parts, so a skin looks the same whichever way it was made.
 */
#include "content/skins.h"

#include "content/mesh_part.h"

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/renderer.h"
#include "engine/core/world.h"
#include "match/GAME_SUPER.h"

namespace content {

namespace {

using engine::Color;
using engine::MeshKind;
using engine::Vec3;

// One row per skin, with skin s in row s - 1. The body colour also paints the head; the trim
// colour paints belt and hat. A row left out of the table would compile and be zero-filled.
struct SkinLook {
    Color body;
    Color trim;
    MeshKind hat;     // what sits on the head
    float hat_scale;
};

// Body colours from around the colour wheel; the hat shape changes every four skins.
constexpr SkinLook kLooks[GAME_SUPER::Skin_count] = {
    {{0.95f, 0.95f, 0.95f, 1}, {0.2f, 0.2f, 0.2f, 1}, MeshKind::Cone, 0.5f},
    {{0.95f, 0.30f, 0.25f, 1}, {1.0f, 0.9f, 0.3f, 1}, MeshKind::Cone, 0.5f},
    {{0.25f, 0.55f, 0.95f, 1}, {1.0f, 1.0f, 1.0f, 1}, MeshKind::Cone, 0.5f},
    {{0.30f, 0.80f, 0.35f, 1}, {0.1f, 0.3f, 0.1f, 1}, MeshKind::Cone, 0.5f},
    {{0.98f, 0.80f, 0.20f, 1}, {0.8f, 0.2f, 0.1f, 1}, MeshKind::Cube, 0.45f},
    {{0.65f, 0.35f, 0.85f, 1}, {1.0f, 0.8f, 1.0f, 1}, MeshKind::Cube, 0.45f},
    {{0.20f, 0.20f, 0.22f, 1}, {0.9f, 0.1f, 0.1f, 1}, MeshKind::Cube, 0.45f},
    {{1.00f, 0.55f, 0.75f, 1}, {1.0f, 1.0f, 1.0f, 1}, MeshKind::Cube, 0.45f},
    {{0.10f, 0.75f, 0.75f, 1}, {1.0f, 0.6f, 0.1f, 1}, MeshKind::Cylinder, 0.5f},
    {{0.55f, 0.35f, 0.20f, 1}, {0.95f, 0.85f, 0.6f, 1}, MeshKind::Cylinder, 0.5f},
    {{0.85f, 0.85f, 0.30f, 1}, {0.2f, 0.4f, 0.9f, 1}, MeshKind::Cylinder, 0.5f},
    {{0.40f, 0.45f, 0.55f, 1}, {0.3f, 0.9f, 1.0f, 1}, MeshKind::Cylinder, 0.5f},
    {{0.90f, 0.15f, 0.55f, 1}, {0.1f, 0.1f, 0.1f, 1}, MeshKind::Sphere, 0.4f},
    {{0.15f, 0.30f, 0.70f, 1}, {1.0f, 0.85f, 0.0f, 1}, MeshKind::Sphere, 0.4f},
    {{0.60f, 0.90f, 0.20f, 1}, {0.5f, 0.1f, 0.6f, 1}, MeshKind::Sphere, 0.4f},
    {{1.00f, 0.84f, 0.00f, 1}, {1.0f, 1.0f, 1.0f, 1}, MeshKind::Cone, 0.7f},  // the golden one
};

}  // namespace

void build_skin_parts(engine::World& w, int skin, engine::Object& root) {
    // Skins count from 1 and rows from 0: skin 16 reads row 15. A number out of range, such as 0,
    // takes row 0 instead of reading outside the table.
    const SkinLook& look = kLooks[(skin >= 1 && skin <= GAME_SUPER::Skin_count ? skin : 1) - 1];
    mesh_part(w, &root, "Body", MeshKind::Capsule, {0.f, 0.55f, 0.f}, {0.7f, 0.55f, 0.7f}, look.body);
    mesh_part(w, &root, "Head", MeshKind::Sphere, {0.f, 1.25f, 0.f}, Vec3(0.55f), look.body);
    mesh_part(w, &root, "Eyes", MeshKind::Cube, {0.f, 1.3f, 0.25f}, {0.35f, 0.1f, 0.1f}, {0.05f, 0.05f, 0.08f, 1.f});
    mesh_part(w, &root, "Belt", MeshKind::Cylinder, {0.f, 0.55f, 0.f}, {0.75f, 0.08f, 0.75f}, look.trim);
    mesh_part(w, &root, "Hat", look.hat, {0.f, 1.6f, 0.f}, Vec3(look.hat_scale), look.trim);
}

engine::Object& build_skin_model(engine::World& w, int skin, engine::Object* parent) {
    auto& root = w.create_object(GAME_SUPER::skin_model_name(skin), parent);
    build_skin_parts(w, skin, root);
    return root;
}

engine::Object& add_skin_slot(engine::World& w, int skin, engine::Object& parent) {
    auto& slot = w.create_object(GAME_SUPER::skin_model_name(skin), &parent);
    slot.set_active(false);
    // start() reads this number, so it must be set before the slot is activated.
    slot.add<Skin_Model>().skin = skin;
    return slot;
}

// The parts go straight under the slot itself, with no extra root. Changing skin afterwards does
// not rebuild them.
void Skin_Model::start() { build_skin_parts(world(), skin, object()); }

void Skin_Model::dump_fields(nlohmann::json& out) const { out["skin"] = skin; }

}  // namespace content
