#pragma once
// Procedural meshes for engine::MeshKind, in the primitives' usual unit sizes: cube of side 1,
// sphere of diameter 1, cylinder and capsule of diameter 1 and height 2 along y, plane of 10x10
// in x-z facing +y, cone of diameter 1 and height 1 with its tip at +y. All centred on the
// origin. Triangles wind so that cross(b - a, c - a) points out of the surface.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/renderer.h"

namespace engine::gfx {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
};

MeshData make_mesh(MeshKind kind);

}  // namespace engine::gfx
