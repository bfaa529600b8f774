/*
 * Makes one quaternion per axis; the product's rightmost factor turns a vector first, hence qz
 * last.
 */
#include "engine/core/math.h"

namespace engine {

Quat euler_degrees(float x, float y, float z) {
    const Quat qx = glm::angleAxis(glm::radians(x), kRight);
    const Quat qy = glm::angleAxis(glm::radians(y), kUp);
    const Quat qz = glm::angleAxis(glm::radians(z), kForward);
    return qy * qx * qz;
}

}  // namespace engine
