/*
 * Places objects by storing local values only: world values are worked out on request by recursing
 * through the parents to the root, so moving a parent rewrites nothing in its children. World
 * setters go the other way and convert into the parent's frame first. A change ends in changed(),
 * which tells the owning object.
 */
#include "engine/core/transform.h"

#include "engine/core/object.h"

namespace engine {

namespace {
const Transform* parent_of(const Object& o) { return o.parent() ? &o.parent()->transform() : nullptr; }
}  // namespace

void Transform::changed() { owner_.transform_changed(); }

void Transform::set_local_position(const Vec3& p) { local_position_ = p; changed(); }
// Rounding in repeated products would otherwise drift the quaternion off unit length.
void Transform::set_local_rotation(const Quat& q) { local_rotation_ = glm::normalize(q); changed(); }
void Transform::set_local_scale(const Vec3& s) { local_scale_ = s; changed(); }

Vec3 Transform::position() const {
    const Transform* p = parent_of(owner_);
    return p ? p->transform_point(local_position_) : local_position_;
}

Quat Transform::rotation() const {
    const Transform* p = parent_of(owner_);
    return p ? p->rotation() * local_rotation_ : local_rotation_;
}

Vec3 Transform::lossy_scale() const {
    const Transform* p = parent_of(owner_);
    return p ? p->lossy_scale() * local_scale_ : local_scale_;
}

void Transform::set_position(const Vec3& p) {
    const Transform* parent = parent_of(owner_);
    local_position_ = parent ? parent->inverse_transform_point(p) : p;
    changed();
}

void Transform::set_rotation(const Quat& q) {
    const Transform* parent = parent_of(owner_);
    local_rotation_ = glm::normalize(parent ? glm::inverse(parent->rotation()) * q : q);
    changed();
}

void Transform::set_position_and_rotation(const Vec3& p, const Quat& q) {
    const Transform* parent = parent_of(owner_);
    // Both values are written before the single changed(), so the owner is not told of half a
    // move.
    local_position_ = parent ? parent->inverse_transform_point(p) : p;
    local_rotation_ = glm::normalize(parent ? glm::inverse(parent->rotation()) * q : q);
    changed();
}

void Transform::rotate(const Vec3& euler_deg) {
    local_rotation_ = glm::normalize(local_rotation_ * euler_degrees(euler_deg.x, euler_deg.y, euler_deg.z));
    changed();
}

void Transform::translate(const Vec3& offset) { set_position(position() + rotation() * offset); }
void Transform::translate_world(const Vec3& offset) { set_position(position() + offset); }

void Transform::look_at(const Vec3& point, const Vec3& world_up) {
    const Vec3 dir = point - position();
    // Closer than 1e-6 units there is no usable direction, so the rotation stays.
    if (glm::dot(dir, dir) < 1e-12f) return;
    const Vec3 f = glm::normalize(dir);
    Vec3 up = world_up;
    // Within about 0.8 degrees of the view line, up gives no reliable sideways axis: looking
    // straight up falls back to kForward, a level view to kUp.
    if (std::abs(glm::dot(f, glm::normalize(up))) > 0.9999f) up = std::abs(f.y) > 0.5f ? kForward : kUp;
    // quatLookAtLH points +z at the target, our forward axis.
    set_rotation(glm::quatLookAtLH(f, up));
}

Vec3 Transform::transform_point(const Vec3& local) const {
    return position() + rotation() * (lossy_scale() * local);
}

Vec3 Transform::inverse_transform_point(const Vec3& world) const {
    const Vec3 s = lossy_scale();
    const Vec3 local = glm::inverse(rotation()) * (world - position());
    // A zero scale flattens its axis and cannot be undone, so it yields 0: an offset of 6 is 3 at
    // scale 2, and 0 at scale 0.
    return {s.x != 0.f ? local.x / s.x : 0.f, s.y != 0.f ? local.y / s.y : 0.f, s.z != 0.f ? local.z / s.z : 0.f};
}

}  // namespace engine
