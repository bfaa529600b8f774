#pragma once
// Vector types of the engine: y is up, +z is forward, lengths in units (metres).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;
using Color = glm::vec4;  // r, g, b, a in 0..1

inline constexpr Vec3 kUp{0.f, 1.f, 0.f};
inline constexpr Vec3 kForward{0.f, 0.f, 1.f};
inline constexpr Vec3 kRight{1.f, 0.f, 0.f};

inline Quat identity_rotation() { return Quat(1.f, 0.f, 0.f, 0.f); }
// Rotation from Euler angles in degrees, applied z, then x, then y.
Quat euler_degrees(float x, float y, float z);

}  // namespace engine
