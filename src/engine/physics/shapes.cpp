#include "engine/physics/shapes.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A box with its inverse rotation worked out once for all the points tested against it.
struct BoxFrame {
    const WorldShape& box;
    Quat to_local;
    explicit BoxFrame(const WorldShape& b) : box(b), to_local(glm::inverse(b.rotation)) {}
};

float box_distance_sq(const BoxFrame& f, const Vec3& p) {
    const Vec3 l = f.to_local * (p - f.box.center);
    const Vec3 q = glm::clamp(l, -f.box.half_extents, f.box.half_extents);
    const Vec3 d = l - q;
    return glm::dot(d, d);
}

float segment_segment_distance_sq(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2) {
    const Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0.f, t = 0.f;
    if (a <= 1e-12f && e <= 1e-12f) return glm::dot(r, r);
    if (a <= 1e-12f) {
        t = std::clamp(f / e, 0.f, 1.f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= 1e-12f) {
            s = std::clamp(-c / a, 0.f, 1.f);
        } else {
            const float b = glm::dot(d1, d2), denom = a * e - b * b;
            s = denom > 1e-12f ? std::clamp((b * f - c * e) / denom, 0.f, 1.f) : 0.f;
            t = (b * s + f) / e;
            if (t < 0.f) {
                t = 0.f;
                s = std::clamp(-c / a, 0.f, 1.f);
            } else if (t > 1.f) {
                t = 1.f;
                s = std::clamp((b - c) / a, 0.f, 1.f);
            }
        }
    }
    const Vec3 d = (p1 + d1 * s) - (p2 + d2 * t);
    return glm::dot(d, d);
}

// Distance from a segment to a box is convex along the segment: a golden-section search finds it
// between the end points.
float segment_box_distance_sq(const BoxFrame& box, const Vec3& a, const Vec3& b) {
    float lo = 0.f, hi = 1.f;
    constexpr float g = 0.618034f;
    float x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
    float f1 = box_distance_sq(box, a + (b - a) * x1), f2 = box_distance_sq(box, a + (b - a) * x2);
    for (int i = 0; i < 32; ++i) {
        if (f1 < f2) {
            hi = x2; x2 = x1; f2 = f1;
            x1 = hi - g * (hi - lo);
            f1 = box_distance_sq(box, a + (b - a) * x1);
        } else {
            lo = x1; x1 = x2; f1 = f2;
            x2 = lo + g * (hi - lo);
            f2 = box_distance_sq(box, a + (b - a) * x2);
        }
    }
    return std::min(f1, f2);  // the end points are the caller's to test
}

// Separating axis test of two oriented boxes.
bool boxes_overlap(const WorldShape& s, const WorldShape& t) {
    const glm::mat3 ra = glm::mat3_cast(s.rotation), rb = glm::mat3_cast(t.rotation);
    const Vec3 d = t.center - s.center;
    Vec3 axes[15];
    int n = 0;
    for (int i = 0; i < 3; ++i) axes[n++] = ra[i];
    for (int i = 0; i < 3; ++i) axes[n++] = rb[i];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const Vec3 c = glm::cross(ra[i], rb[j]);
            if (glm::dot(c, c) > 1e-8f) axes[n++] = c;
        }
    for (int k = 0; k < n; ++k) {
        const Vec3& ax = axes[k];
        float pa = 0.f, pb = 0.f;
        for (int i = 0; i < 3; ++i) {
            pa += s.half_extents[i] * std::abs(glm::dot(ra[i], ax));
            pb += t.half_extents[i] * std::abs(glm::dot(rb[i], ax));
        }
        if (std::abs(glm::dot(d, ax)) > pa + pb) return false;
    }
    return true;
}

// Points of a shape's core (centre for a sphere, segment for a capsule) and its radius.
struct Core {
    Vec3 a, b;
    float radius;
};
Core core_of(const WorldShape& s) {
    if (s.kind == ShapeKind::Capsule) return {s.a, s.b, s.radius};
    return {s.center, s.center, s.radius};
}

}  // namespace

Aabb WorldShape::bounds() const {
    switch (kind) {
        case ShapeKind::Sphere: return {center - Vec3(radius), center + Vec3(radius)};
        case ShapeKind::Capsule: return {glm::min(a, b) - Vec3(radius), glm::max(a, b) + Vec3(radius)};
        case ShapeKind::Box: {
            const glm::mat3 r = glm::mat3_cast(rotation);
            const Vec3 e = glm::abs(r[0]) * half_extents.x + glm::abs(r[1]) * half_extents.y + glm::abs(r[2]) * half_extents.z;
            return {center - e, center + e};
        }
    }
    return {};
}

bool shapes_overlap(const WorldShape& s, const WorldShape& t) {
    if (s.kind == ShapeKind::Box && t.kind == ShapeKind::Box) return boxes_overlap(s, t);
    if (s.kind == ShapeKind::Box || t.kind == ShapeKind::Box) {
        const BoxFrame box(s.kind == ShapeKind::Box ? s : t);
        const Core c = core_of(s.kind == ShapeKind::Box ? t : s);
        const float r2 = c.radius * c.radius;
        // The search's minimum counts the end points too: one of them inside settles most pairs.
        if (box_distance_sq(box, c.a) <= r2) return true;
        if (c.a == c.b) return false;
        if (box_distance_sq(box, c.b) <= r2) return true;
        // Along one of the box's axes the whole swept segment may lie beyond the box: then no
        // point of it comes within the radius, and the search is not needed.
        const Vec3 la = box.to_local * (c.a - box.box.center), lb = box.to_local * (c.b - box.box.center);
        const Vec3 lo = glm::min(la, lb) - Vec3(c.radius), hi = glm::max(la, lb) + Vec3(c.radius);
        const Vec3& h = box.box.half_extents;
        if (lo.x > h.x || lo.y > h.y || lo.z > h.z || hi.x < -h.x || hi.y < -h.y || hi.z < -h.z) return false;
        return segment_box_distance_sq(box, c.a, c.b) <= r2;
    }
    const Core c1 = core_of(s), c2 = core_of(t);
    const float r = c1.radius + c2.radius;
    return segment_segment_distance_sq(c1.a, c1.b, c2.a, c2.b) <= r * r;
}

}  // namespace engine
