#pragma once
// The state dump: a JSON snapshot of the world that bug reports and end-to-end tests read.
#include <nlohmann/json.hpp>
#include <functional>
#include <string>

#include "engine/core/handles.h"
#include "engine/core/math.h"

namespace engine {

class World;

nlohmann::json dump_color(const Color& c);                 // [r, g, b, a]
nlohmann::json dump_vec(const Vec3& v);                    // [x, y, z]
nlohmann::json dump_ref(ObjectRef ref);                    // the object's id, or null
nlohmann::json dump_ref(ComponentId id);                   // the owning object's id, or null

// frame, time, scenes, objects (with their components' public fields). The caller adds
// `statics` and whatever else the game keeps outside objects.
nlohmann::json dump_world(const World& world);

}  // namespace engine

namespace engine {

// Named static values of the game (registry, flags, profile) for the dump's `statics`. Each owner
// registers a reader with the world whose dump shows it (its scene builders do, when registered);
// the readers are that world's and go with it. The dump calls them all, in name order.
void register_static(World& world, const std::string& name, std::function<nlohmann::json()> read);
nlohmann::json dump_statics(const World& world);

}  // namespace engine
