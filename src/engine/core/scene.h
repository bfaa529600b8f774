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
    // A new scene (a load brings one in at the end of a frame) waits for the next frame's creation
    // steps; until they ran it is not drawn, so nothing its creation steps hide is ever seen.
    bool awaiting_creation_steps() const { return awaiting_creation_steps_; }

private:
    friend class World;
    std::string name_;
    uint64_t serial_;
    bool awaiting_creation_steps_ = false;
};

}  // namespace engine
