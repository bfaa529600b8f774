/*
 * Keeps builders and materials in maps by path; registering a path again replaces its entry, while
 * whatever was loaded before keeps the old one.
 */
#include "engine/core/resources.h"

#include "engine/core/log.h"

namespace engine {

void Resources::add_template(const std::string& path, std::function<Object&(World&)> build) {
    templates_[path] = Template{path, std::move(build)};
}

void Resources::add_material(const std::string& path, Material material) {
    // A renderer's dump prints this name, so an unnamed material shows its path there.
    if (material.name.empty()) material.name = path;
    materials_[path] = std::make_shared<Material>(std::move(material));
}

Template Resources::load(const std::string& path) const {
    auto it = templates_.find(path);
    if (it == templates_.end()) {
        log_line("template not found: " + path);
        return {};
    }
    return it->second;
}

MaterialRef Resources::load_material(const std::string& path) const {
    auto it = materials_.find(path);
    if (it == materials_.end()) {
        log_line("material not found: " + path);
        return nullptr;
    }
    return it->second;
}

}  // namespace engine
