#pragma once
// Materials: a main colour plus named colour properties ("_TintColor", ...). Shared by reference;
// a renderer's own material is a copy made on first write.
#include <map>
#include <memory>
#include <string>

#include "engine/core/block_pool.h"
#include "engine/core/math.h"

namespace engine {

struct Material {
    std::string name;
    Color color{1.f, 1.f, 1.f, 1.f};              // main colour
    // Named colours. Every renderer that tints its material owns a copy: pooled nodes keep those
    // copies off the heap.
    std::map<std::string, Color, std::less<>, PoolAllocator<std::pair<const std::string, Color>>> properties;

    void set_color(const std::string& property, Color value) { properties[property] = value; }
    bool has_color(const std::string& property) const { return properties.count(property) != 0; }
    Color get_color(const std::string& property) const;  // white when absent
};

using MaterialRef = std::shared_ptr<Material>;

}  // namespace engine
