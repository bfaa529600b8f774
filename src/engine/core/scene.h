#pragma once
// Scene: a named set of objects that are loaded and unloaded together.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/handles.h"

namespace engine {

class Scene {
public:
    explicit Scene(std::string scene_name, uint64_t serial) : name_(std::move(scene_name)), serial_(serial) {}

    const std::string& name() const { return name_; }
    uint64_t serial() const { return serial_; }

private:
    std::string name_;
    uint64_t serial_;
};

}  // namespace engine
