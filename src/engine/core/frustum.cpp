#include "engine/core/frustum.h"

namespace engine {

Frustum::Frustum(const glm::mat4& view_proj) {
    // A point is inside when w +- x, w +- y and w +- z of its clip position are all >= 0; each of
    // these is a linear function of the world position, i.e. a plane (glm stores columns, so
    // row i is m[0][i], m[1][i], m[2][i], m[3][i]).
    const auto row = [&](int i) { return glm::vec4(view_proj[0][i], view_proj[1][i], view_proj[2][i], view_proj[3][i]); };
    const glm::vec4 w = row(3);
    for (int axis = 0; axis < 3; ++axis) {
        planes_[std::size_t(2 * axis)] = w + row(axis);
        planes_[std::size_t(2 * axis + 1)] = w - row(axis);
    }
    for (glm::vec4& p : planes_) {
        const float len = glm::length(glm::vec3(p));
        if (len > 0.f) p /= len;
    }
}

bool Frustum::may_see(Vec3 centre, float radius) const {
    for (const glm::vec4& p : planes_)
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
    return true;
}

}  // namespace engine
