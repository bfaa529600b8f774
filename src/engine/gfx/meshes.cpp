/*
 * Builds the vertices and triangle indices of the primitive meshes, centred on the origin with y
 * as the axis of the round ones. Cube and plane are laid out corner by corner; sphere, capsule,
 * cylinder and cone are profiles that revolve() turns about y. Triangles go through
 * add_triangle(), which settles the winding from an outward direction, so the builders need not
 * order corners themselves.
 */
#include "engine/gfx/meshes.h"

#include <cmath>

namespace engine::gfx {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSegments = 20;    // around the y axis
constexpr int kRings = 12;       // pole to pole on a sphere

// Adds the triangle, flipped if needed so that it faces along `outward`.
void add_triangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
    // The cross product points to the side from which a, b, c run counterclockwise. If that is the
    // inner side, swapping two corners reverses it.
    const Vec3 n = glm::cross(m.vertices[b].position - m.vertices[a].position, m.vertices[c].position - m.vertices[a].position);
    if (glm::dot(n, outward) < 0.f) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

uint32_t add_vertex(MeshData& m, Vec3 p, Vec3 n) {
    m.vertices.push_back({p, n});
    return uint32_t(m.vertices.size() - 1);
}

MeshData cube() {
    MeshData m;
    // Each face gets 4 vertices of its own, 24 in all, because corners shared between faces could
    // not carry a flat normal for each.
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.f, 1.f}) {
            Vec3 n(0.f);
            n[axis] = side;
            // u must not be parallel to n, or the cross product would be zero, so the y faces use
            // x instead. For the +x face, n is (1,0,0), u (0,1,0) and v (0,0,1), giving corners at
            // x = 0.5 with y and z at plus or minus 0.5.
            const Vec3 u = axis == 1 ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
            const Vec3 v = glm::cross(n, u);
            const uint32_t base = uint32_t(m.vertices.size());
            for (auto [su, sv] : {std::pair{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}})
                add_vertex(m, 0.5f * (n + su * u + sv * v), n);
            add_triangle(m, base, base + 1, base + 2, n);
            add_triangle(m, base, base + 2, base + 3, n);
        }
    return m;
}

// A surface of revolution about y: profile points (radius, y) from bottom to top, with the
// outward normal of each profile point. Caps close the ends where the radius is not zero.
MeshData revolve(const std::vector<Vec2>& profile, const std::vector<Vec2>& normals, bool caps) {
    MeshData m;
    const int rows = int(profile.size());
    for (int r = 0; r < rows; ++r)
        for (int s = 0; s <= kSegments; ++s) {
            const float a = 2.f * kPi * float(s) / float(kSegments);
            const Vec3 dir{std::cos(a), 0.f, std::sin(a)};
            add_vertex(m, dir * profile[r].x + Vec3(0.f, profile[r].y, 0.f),
                       glm::normalize(dir * normals[r].x + Vec3(0.f, normals[r].y, 0.f)));
        }
    // Rows lie one after another, 21 vertices each: at(1, 3) is 24.
    const auto at = [](int r, int s) { return uint32_t(r * (kSegments + 1) + s); };
    for (int r = 0; r + 1 < rows; ++r)
        for (int s = 0; s < kSegments; ++s) {
            // Only the sign of the dot product with this matters, so the sum of two opposite
            // corners' normals is enough.
            const Vec3 out = m.vertices[at(r, s)].normal + m.vertices[at(r + 1, s + 1)].normal;
            // Each triangle has two corners in one row. Where that row's radius is zero they
            // coincide, so the triangle would have no area and is left out.
            if (profile[r].x > 0.f) add_triangle(m, at(r, s), at(r, s + 1), at(r + 1, s + 1), out);
            if (profile[r + 1].x > 0.f) add_triangle(m, at(r, s), at(r + 1, s + 1), at(r + 1, s), out);
        }
    if (caps)
        for (int end : {0, rows - 1}) {
            if (profile[end].x <= 0.f) continue;
            const Vec3 n{0.f, end == 0 ? -1.f : 1.f, 0.f};
            const uint32_t centre = add_vertex(m, Vec3(0.f, profile[end].y, 0.f), n);
            const uint32_t first = uint32_t(m.vertices.size());
            // The rim is added again with the cap's normal, which keeps the edge sharp. The
            // position is passed by value, so it survives the vector growing inside add_vertex().
            for (int s = 0; s <= kSegments; ++s) add_vertex(m, m.vertices[at(end, s)].position, n);
            for (int s = 0; s < kSegments; ++s) add_triangle(m, centre, first + s, first + s + 1, n);
        }
    return m;
}

MeshData sphere_like(float half_straight) {
    // Hemispheres of radius 0.5 joined by a straight part of 2 * half_straight (capsule).
    std::vector<Vec2> profile, normals;
    for (int r = 0; r <= kRings; ++r) {
        const float a = -0.5f * kPi + kPi * float(r) / float(kRings);
        const Vec2 n{std::cos(a), std::sin(a)};
        const float shift = r < kRings / 2 ? -half_straight : r > kRings / 2 ? half_straight : 0.f;
        // kRings is even, so row 6 of 0 to 12 is the equator. A capsule puts two rows there, one
        // at each end of the straight part; with half_straight 0.5 the whole runs from y = -1 to
        // 1.
        if (r == kRings / 2 && half_straight > 0.f) {
            profile.push_back({0.5f, -half_straight});
            normals.push_back({1.f, 0.f});
            profile.push_back({0.5f, half_straight});
            normals.push_back({1.f, 0.f});
            continue;
        }
        // The cosine at a pole comes out as a tiny nonzero number. It is set to exactly 0 because
        // revolve() tests the radius against zero to drop the flat triangles.
        profile.push_back({std::abs(0.5f * n.x) < 1e-6f ? 0.f : 0.5f * n.x, 0.5f * n.y + shift});
        normals.push_back(n);
    }
    return revolve(profile, normals, false);
}

MeshData plane() {
    MeshData m;
    const Vec3 n = kUp;
    // A square of 10 by 10 at y = 0, one-sided.
    for (auto [x, z] : {std::pair{-5.f, -5.f}, {5.f, -5.f}, {5.f, 5.f}, {-5.f, 5.f}}) add_vertex(m, {x, 0.f, z}, n);
    add_triangle(m, 0, 1, 2, n);
    add_triangle(m, 0, 2, 3, n);
    return m;
}

}  // namespace

MeshData make_mesh(MeshKind kind) {
    switch (kind) {
    case MeshKind::Cube: return cube();
    case MeshKind::Sphere: return sphere_like(0.f);
    case MeshKind::Capsule: return sphere_like(0.5f);
    case MeshKind::Cylinder: return revolve({{0.5f, -1.f}, {0.5f, 1.f}}, {{1.f, 0.f}, {1.f, 0.f}}, true);
    case MeshKind::Cone: {
        // The side runs along (-0.5, 1) in radius and height, and its dot product with (1, 0.5) is
        // 0. Only the base gets a cap, as the tip's radius is zero.
        const Vec2 slope = glm::normalize(Vec2{1.f, 0.5f});  // side normal of a cone 1 high, 0.5 wide
        return revolve({{0.5f, -0.5f}, {0.f, 0.5f}}, {slope, slope}, true);
    }
    case MeshKind::Plane: return plane();
    }
    // Reached only by a value outside the listed kinds.
    return cube();
}

}  // namespace engine::gfx
