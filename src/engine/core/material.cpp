/*
 * Looks a named colour up without inserting it; an absent name gives opaque white.
 */
#include "engine/core/material.h"

namespace engine {

Color Material::get_color(const std::string& property) const {
    auto it = properties.find(property);
    return it == properties.end() ? Color{1.f, 1.f, 1.f, 1.f} : it->second;
}

}  // namespace engine
