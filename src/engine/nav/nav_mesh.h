#pragma once
// Navigation mesh: boxes in, a single-tile Detour mesh out.
//
//   NavBox, NavMeshInput     what is rasterised: walkable ground boxes, solid obstacle boxes, agent size
//   build_nav_mesh()         Recast build; pure function of its input, safe on a worker thread
//   build_nav_mesh_data()    the same build, stopped at Detour's tile bytes (what a bake stores)
//   NavMeshBuild             that build in its phases, one a step, for a caller that spreads it out
//   load_nav_mesh_data()     a mesh from those bytes; build_nav_mesh() is the two in a row
//   NavMesh                  the Detour mesh plus one query object for the game thread
//   SurfacePoint             a position on the mesh with the polygon it lies in
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/result.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

// A box centred on `position`, turned about y by `rotation_y` degrees.
struct NavBox {
    Vec3 position{0.f};
    Vec3 size{1.f};
    float rotation_y = 0.f;
};

struct NavMeshInput {
    std::vector<NavBox> ground;      // walkable where the top is level enough
    std::vector<NavBox> obstacles;   // never walkable, tops included
    float agent_radius = 0.5f;       // walkable area keeps this far from obstacles
    float agent_height = 2.f;
    float agent_climb = 0.4f;        // steps up to this height are walkable
    float cell_size = 0.f;           // 0: half the radius (see bench_nav)
    float cell_height = 0.1f;
};

using PolyRef = uint32_t;            // Detour polygon reference; 0 is none

struct SurfacePoint {
    Vec3 position{0.f};
    PolyRef poly = 0;
    explicit operator bool() const { return poly != 0; }
};

class NavMesh {
public:
    static constexpr Vec3 kDefaultExtents{2.f, 4.f, 2.f};  // half size of the search box around a point

    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Game-thread queries (the query object keeps scratch state).
    std::optional<SurfacePoint> closest_point(Vec3 p, Vec3 extents = kDefaultExtents) const;
    // Moves from `from` towards `to` over the surface, sliding along walls; the result is on the mesh.
    // A `from` whose polygon is not of this mesh is a caller's mistake: said in the log once, and
    // `from` comes back unmoved.
    SurfacePoint move_along_surface(const SurfacePoint& from, Vec3 to) const;
    // Same, locating `from` first; returns `from` unchanged when it is not near the mesh.
    Vec3 move_along_surface(Vec3 from, Vec3 to) const;
    bool on_main_floor(Vec3 p, Vec3 extents = kDefaultExtents) const;  // in the largest connected part
    bool connected(Vec3 a, Vec3 b, Vec3 extents = kDefaultExtents) const;

    int poly_count() const { return static_cast<int>(component_.size()); }

    dtNavMesh* detour() const { return mesh_; }             // for the crowd and debug drawing
    dtNavMeshQuery* query() const { return query_; }

private:
    friend Result<std::shared_ptr<NavMesh>> load_nav_mesh_data(const std::vector<unsigned char>&);
    NavMesh();
    int component_of(PolyRef poly) const;                   // -1 for none
    void find_components();

    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    std::unique_ptr<dtQueryFilter> filter_;
    std::vector<int> component_;                           // per polygon of the tile
    int main_component_ = -1;
    mutable bool told_foreign_point_ = false;
};

// Fails when the input is empty or Recast/Detour fail; a success holds a mesh. Touches no global state.
Result<std::shared_ptr<NavMesh>> build_nav_mesh(const NavMeshInput& input);
// The tile bytes (never empty on success); fails the same way.
Result<std::vector<unsigned char>> build_nav_mesh_data(const NavMeshInput& input);
// Fails when Detour refuses the bytes (not a tile, another Detour version).
Result<std::shared_ptr<NavMesh>> load_nav_mesh_data(const std::vector<unsigned char>& data);

// build_nav_mesh_data() one phase a step: rasterising the ground, then the obstacles, filtering,
// the compact heightfield, the boxes marked in it and eroded, the distance field, regions,
// contours, polygons, the detail mesh and Detour's tile. Together they are the one call.
class NavMeshBuild {
public:
    static constexpr int kSteps = 11;

    explicit NavMeshBuild(NavMeshInput input);
    ~NavMeshBuild();
    NavMeshBuild(const NavMeshBuild&) = delete;
    NavMeshBuild& operator=(const NavMeshBuild&) = delete;

    // The next phase; fails as build_nav_mesh_data() does, and a failure ends the build.
    Status step();
    int steps_done() const { return done_; }
    bool finished() const { return done_ == kSteps; }
    // The tile bytes, once finished.
    std::vector<unsigned char> take_data();

private:
    struct State;
    std::unique_ptr<State> state_;
    int done_ = 0;
    bool failed_ = false;
};

}  // namespace engine
