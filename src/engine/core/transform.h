#pragma once
// Transform: local placement of an object relative to its parent; world values are derived.
#include "engine/core/math.h"

namespace engine {

class Object;

class Transform {
public:
    explicit Transform(Object& owner) : owner_(owner) {}

    // Local values, relative to the parent.
    const Vec3& local_position() const { return local_position_; }
    const Quat& local_rotation() const { return local_rotation_; }
    const Vec3& local_scale() const { return local_scale_; }
    void set_local_position(const Vec3& p);
    void set_local_rotation(const Quat& q);
    void set_local_scale(const Vec3& s);

    // World values.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossy_scale() const;     // product of the scales up the chain
    void set_position(const Vec3& p);
    void set_rotation(const Quat& q);
    void set_position_and_rotation(const Vec3& p, const Quat& q);

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }

    void rotate(const Vec3& euler_deg);                 // in the own frame
    void translate(const Vec3& offset);                 // along the own axes
    void translate_world(const Vec3& offset);
    void look_at(const Vec3& point, const Vec3& world_up = kUp);

    Vec3 transform_point(const Vec3& local) const;       // local -> world
    Vec3 inverse_transform_point(const Vec3& world) const;

private:
    void changed();
    Object& owner_;
    Vec3 local_position_{0.f};
    Quat local_rotation_ = identity_rotation();
    Vec3 local_scale_{1.f};
};

}  // namespace engine
