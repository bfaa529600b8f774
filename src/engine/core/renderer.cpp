/*
 * Decides how a mesh is coloured and which camera sees it. Materials stay shared until material()
 * is called to write to one, while the colour queries and the mesh dump only read. active_camera()
 * searches the world's objects on each call and caches nothing.
 */
#include "engine/core/renderer.h"

#include <nlohmann/json.hpp>

#include "engine/core/dump.h"
#include "engine/core/world.h"

namespace engine {

Material& MeshRenderer::material() {
    // With no material yet, a default one is made and counts as its own at once.
    if (!shared_material) {
        shared_material = std::allocate_shared<Material>(PoolAllocator<Material>{});
        own_material_ = true;
    } else if (!own_material_) {
        shared_material = std::allocate_shared<Material>(PoolAllocator<Material>{}, *shared_material);
        own_material_ = true;
    }
    return *shared_material;
}

Color MeshRenderer::draw_color() const {
    if (!shared_material || !shared_material->has_color("_TintColor")) return main_color();
    return shared_material->color * shared_material->get_color("_TintColor");
}

void MeshRenderer::dump_fields(nlohmann::json& out) const {
    // Indexed by MeshKind, so the order must match the enum: Sphere is 1 and gives "sphere".
    static const char* const names[] = {"cube", "sphere", "cylinder", "capsule", "plane", "cone"};
    out["mesh"] = names[int(mesh)];
    out["material"] = shared_material ? nlohmann::json(shared_material->name) : nlohmann::json(nullptr);
    out["color"] = dump_color(main_color());
    out["visible"] = visible;
}

void Camera::dump_fields(nlohmann::json& out) const {
    out["fov_degrees"] = fov_degrees;
    out["depth"] = depth;
}

const Camera* active_camera(const World& world) {
    const Camera* best = nullptr;
    for (const Object* o : world.all_objects()) {
        if (!o->active_in_hierarchy()) continue;
        // With depths 0, 5, 5 in list order the third wins, because >= lets an equal one replace
        // the best so far.
        if (const auto* c = o->get<Camera>(); c && (!best || c->depth >= best->depth)) best = c;
    }
    return best;
}

}  // namespace engine
