#pragma once
// The six planes of a camera's view volume, taken from its view-projection matrix (OpenGL clip
// space, -w <= x, y, z <= w), for leaving out what the camera cannot see.
#include <array>

#include <glm/mat4x4.hpp>

#include "engine/core/math.h"

namespace engine {

class Frustum {
public:
    explicit Frustum(const glm::mat4& view_proj);

    // False only when the sphere lies wholly outside one of the planes. A sphere outside two planes
    // near a corner yet touching neither alone is kept: never a false "unseen".
    bool may_see(Vec3 centre, float radius) const;

private:
    std::array<glm::vec4, 6> planes_;   // unit normal towards the inside in xyz, offset in w
};

}  // namespace engine
