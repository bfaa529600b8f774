#pragma once
// Trigger volume shapes in world space and their exact overlap tests.
#include "engine/core/math.h"
#include "engine/physics/broad_phase.h"

namespace engine {

enum class ShapeKind { Sphere, Box, Capsule };

struct WorldShape {
    ShapeKind kind = ShapeKind::Sphere;
    Vec3 center{0.f};
    Quat rotation = identity_rotation();  // box orientation
    Vec3 half_extents{0.5f};              // box
    float radius = 0.5f;                  // sphere, capsule
    Vec3 a{0.f}, b{0.f};                  // capsule segment end points

    Aabb bounds() const;
};

bool shapes_overlap(const WorldShape& s, const WorldShape& t);

}  // namespace engine
