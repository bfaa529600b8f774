#pragma once
// Resources by path: object templates (registered builders) and materials.
// A missing resource is a clear log line and an empty result, never a crash.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/material.h"

namespace engine {

class Object;
class World;

// A template builds a fresh object tree and returns its root. Held by value in fields (`m_Tail`).
struct Template {
    std::string path;
    std::function<Object&(World&)> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};

class Resources {
public:
    void add_template(const std::string& path, std::function<Object&(World&)> build);
    void add_material(const std::string& path, Material material);

    Template load(const std::string& path) const;              // empty (and logged) when missing
    MaterialRef load_material(const std::string& path) const;  // null (and logged) when missing
    bool has_template(const std::string& path) const { return templates_.count(path) != 0; }

private:
    std::map<std::string, Template> templates_;
    std::map<std::string, MaterialRef> materials_;
};

}  // namespace engine
