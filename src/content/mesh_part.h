#pragma once
// A coloured primitive placed under a parent: the building block of every model in the content.
#include <string>

#include "engine/core/math.h"
#include "engine/core/renderer.h"

namespace engine {
class Object;
class World;
}  // namespace engine

namespace content {

engine::Object& mesh_part(engine::World& w, engine::Object* parent, const std::string& name, engine::MeshKind kind,
                          engine::Vec3 position, engine::Vec3 scale, engine::Color color);

}  // namespace content
