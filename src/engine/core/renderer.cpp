#include "engine/core/renderer.h"

#include <nlohmann/json.hpp>

#include "engine/core/dump.h"

namespace engine {

Material& MeshRenderer::material() {
    if (!shared_material) {
        shared_material = std::make_shared<Material>();
        own_material_ = true;
    } else if (!own_material_) {
        shared_material = std::make_shared<Material>(*shared_material);
        own_material_ = true;
    }
    return *shared_material;
}

void MeshRenderer::dump_fields(nlohmann::json& out) const {
    static const char* const names[] = {"cube", "sphere", "cylinder", "capsule", "plane", "cone"};
    out["mesh"] = names[int(mesh)];
    out["material"] = shared_material ? nlohmann::json(shared_material->name) : nlohmann::json(nullptr);
    out["color"] = dump_color(main_color());
    out["visible"] = visible;
}

void Camera::dump_fields(nlohmann::json& out) const { out["fov_degrees"] = fov_degrees; }

}  // namespace engine
