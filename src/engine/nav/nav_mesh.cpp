/*
 * Builds a walkable mesh from ground and obstacle boxes with Recast, packs it into one Detour
 * tile, and answers point and movement queries on it. NavMeshBuild::step() runs one phase per
 * call, each using what earlier ones left in State, so a build can be spread over time;
 * build_nav_mesh_data runs the same phases in one go. The resulting bytes, fresh or baked, pass
 * through load_nav_mesh_data, which checks their size, sets up mesh and query, and labels the
 * connected parts. The queries rely on that setup and share one filter.
 */
#include "engine/nav/nav_mesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

#include <fmt/format.h>

#include "engine/core/log.h"

namespace engine {

// Queries pass a PolyRef's address straight to Detour as a dtPolyRef, so the two have to be the
// same type.
static_assert(std::is_same_v<PolyRef, dtPolyRef>);

namespace {

constexpr unsigned short kWalkFlag = 1;   // Detour's default filter drops polygons with no flag
constexpr int kQueryNodes = 2048;

// Keeps Recast's error lines so a failed build can say why; one per build, so no shared state.
class BuildContext : public rcContext {
public:
    // Logging is switched on because doLog depends on it; the timers are not used.
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string last_error;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        // A later error replaces an earlier one, and a negative length is taken as an empty
        // message.
        if (category == RC_LOG_ERROR) last_error.assign(msg, static_cast<size_t>(std::max(len, 0)));
    }
};

// Three entries in tris and one in areas per triangle. The build finds a range of triangles by
// that ratio, so the two have to grow together.
struct Triangles {
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> areas;
};

// Corners of the box's bottom then top face, bottom counter-clockwise seen from above.
std::array<Vec3, 8> box_corners(const NavBox& box) {
    // At a rotation_y of 90, c is 0 and s is 1, so a corner on local +x lands on world -z.
    const float a = glm::radians(box.rotation_y);
    const float c = std::cos(a), s = std::sin(a);
    const Vec3 h = box.size * 0.5f;
    const float corners[4][2] = {{-h.x, -h.z}, {-h.x, h.z}, {h.x, h.z}, {h.x, -h.z}};
    std::array<Vec3, 8> out;
    for (int level = 0; level < 2; ++level)
        for (int i = 0; i < 4; ++i) {
            const float x = corners[i][0], z = corners[i][1];
            // Same turn as a transform's rotation about +y.
            out[static_cast<size_t>(level * 4 + i)] = {box.position.x + c * x + s * z,
                                                       box.position.y + (level == 0 ? -h.y : h.y),
                                                       box.position.z - s * x + c * z};
        }
    return out;
}

// The four bottom corners as flat x, y, z triples, the layout Recast wants for a polygon. It tests
// only x and z against them; the height range is passed separately.
std::array<float, 12> box_footprint(const NavBox& box) {
    const auto corners = box_corners(box);
    std::array<float, 12> out;
    for (size_t i = 0; i < 4; ++i) {
        out[i * 3] = corners[i].x;
        out[i * 3 + 1] = corners[i].y;
        out[i * 3 + 2] = corners[i].z;
    }
    return out;
}

// The top face first, so `faces` 2 adds only the top.
void add_box(Triangles& out, const NavBox& box, unsigned char area, int faces = 12) {
    static constexpr int kFaces[12][3] = {
        {4, 5, 6}, {4, 6, 7},  // top, counter-clockwise seen from above
        {0, 2, 1}, {0, 3, 2},  // bottom
        {0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5},
        {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7},
    };
    // Corner numbers in kFaces count from the box's own first vertex; the second box added starts
    // at 8. All eight corners go in even when only the top faces do, so the bounds taken from
    // verts reach down to the bottom of the ground boxes.
    const int base = static_cast<int>(out.verts.size() / 3);
    for (const Vec3& v : box_corners(box)) out.verts.insert(out.verts.end(), {v.x, v.y, v.z});
    for (int f = 0; f < faces; ++f) {
        for (int i : kFaces[f]) out.tris.push_back(base + i);
        out.areas.push_back(area);
    }
}

// Floor spans between `low` and `high` inside the box's footprint become solid.
void mark_solid(rcContext& ctx, const NavBox& box, float low, float high, rcCompactHeightfield& chf) {
    // The null area takes the spans out of the walkable floor. `low` and `high` are world heights,
    // not cells.
    const auto footprint = box_footprint(box);
    rcMarkConvexPolyArea(&ctx, footprint.data(), 4, low, high, RC_NULL_AREA, chf);
}

// The free function is part of the type, so a pointer needs no deleter value and each Recast
// object is released by its own function.
template <class T, void (*Free)(T*)>
struct RecastDeleter {
    void operator()(T* p) const { Free(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, RecastDeleter<rcHeightfield, rcFreeHeightField>>;
using CompactPtr =
    std::unique_ptr<rcCompactHeightfield, RecastDeleter<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContoursPtr = std::unique_ptr<rcContourSet, RecastDeleter<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, RecastDeleter<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr = std::unique_ptr<rcPolyMeshDetail, RecastDeleter<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// The > 0 tests already refuse NaN sizes, but infinity passes them, so the sizes are tested for
// being finite as well.
bool finite_box(const NavBox& b) {
    return std::isfinite(b.position.x) && std::isfinite(b.position.y) && std::isfinite(b.position.z) &&
           std::isfinite(b.rotation_y) && b.size.x > 0.f && b.size.y > 0.f && b.size.z > 0.f &&
           std::isfinite(b.size.x) && std::isfinite(b.size.y) && std::isfinite(b.size.z);
}

Vec3 to_vec(const float* p) { return {p[0], p[1], p[2]}; }

}  // namespace

// Leaves mesh and query unset; load_nav_mesh_data fills them in before it hands the object out.
NavMesh::NavMesh() : filter_(std::make_unique<dtQueryFilter>()) {}

NavMesh::~NavMesh() {
    // The query refers to the mesh, so it goes first. Both calls accept null, which a load that
    // failed halfway leaves behind.
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

namespace {

// Turns world sizes into cells, rounding to the careful side: height and radius up, climb down.
// With cells of 0.25 both ways, a height of 1.9 is 7.6 and becomes 8, a climb of 0.4 is 1.6 and
// becomes 1, a radius of 0.6 is 2.4 and becomes 3.
rcConfig make_config(const NavMeshInput& input, const Triangles& geo) {
    rcConfig cfg{};
    cfg.cs = input.cell_size > 0.f ? input.cell_size : input.agent_radius / 2.f;
    cfg.ch = input.cell_height;
    cfg.walkableHeight = static_cast<int>(std::ceil(input.agent_height / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(input.agent_climb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(input.agent_radius / cfg.cs));
    // 12 world units expressed in cells: 48 at a cell size of 0.25.
    cfg.maxEdgeLen = static_cast<int>(12.f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Areas are counted in cells, so their world size follows the cell size: at 0.25, 64 cells are
    // 4 square units and the 400 below are 25.
    cfg.minRegionArea = 8 * 8;      // drops specks cut off between obstacles
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = cfg.cs * 6.f;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(geo.verts.data(), static_cast<int>(geo.verts.size() / 3), cfg.bmin, cfg.bmax);
    // Leaves an agent's height of grid above the highest box. It has to come before the grid size
    // is worked out from the bounds.
    cfg.bmax[1] += input.agent_height;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    return cfg;
}

struct Polygons {
    PolyMeshPtr poly;
    DetailPtr detail;
};

// Packs the polygons into one Detour tile; empty on failure.
std::vector<unsigned char> make_tile_data(const NavMeshInput& input, const rcConfig& cfg, Polygons& polys) {
    rcPolyMesh& poly = *polys.poly;
    // Flags are set before packing, because the tile takes them from here. A polygon left at 0
    // would be invisible to each query that uses the default filter.
    for (int i = 0; i < poly.npolys; ++i) poly.flags[i] = poly.areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    // These are borrowed pointers, so `polys` has to stay alive until dtCreateNavMeshData returns.
    dtNavMeshCreateParams params{};
    params.verts = poly.verts;
    params.vertCount = poly.nverts;
    params.polys = poly.polys;
    params.polyAreas = poly.areas;
    params.polyFlags = poly.flags;
    params.polyCount = poly.npolys;
    params.nvp = poly.nvp;
    params.detailMeshes = polys.detail->meshes;
    params.detailVerts = polys.detail->verts;
    params.detailVertsCount = polys.detail->nverts;
    params.detailTris = polys.detail->tris;
    params.detailTriCount = polys.detail->ntris;
    // The tile wants the agent's sizes in world units, so they come from the input and not from
    // cfg, which holds cells.
    params.walkableHeight = input.agent_height;
    params.walkableRadius = input.agent_radius;
    params.walkableClimb = input.agent_climb;
    rcVcopy(params.bmin, poly.bmin);
    rcVcopy(params.bmax, poly.bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    // The tree lets box searches such as closest_point skip most polygons; its nodes are counted
    // in tile_size too.
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return {};
    std::vector<unsigned char> out(data, data + size);
    // Detour allocated the buffer, so Detour's own free has to release it once the bytes are
    // copied.
    dtFree(data);
    return out;
}

// What Detour's header says the tile takes; Detour itself reads the parts without checking.
size_t tile_size(const std::vector<unsigned char>& data) {
    // Read through a copy, since a byte vector makes no promise of the header's type. The caller
    // has to check first that there are enough bytes for a header.
    dtMeshHeader h;
    std::copy_n(data.data(), sizeof h, reinterpret_cast<unsigned char*>(&h));
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return 0;
    const int counts[] = {h.vertCount, h.polyCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                          h.detailTriCount, h.bvNodeCount, h.offMeshConCount};
    // A negative count would turn into a huge size_t in the sum below.
    for (int c : counts)
        if (c < 0) return 0;
    // Each part is rounded up to a multiple of 4: 18 bytes take (18 + 3) & ~3 = 20.
    auto part = [](size_t n, size_t each) { return (n * each + 3) & ~size_t(3); };  // as dtAlign4
    return part(1, sizeof(dtMeshHeader)) + part(size_t(h.vertCount), 3 * sizeof(float)) +
           part(size_t(h.polyCount), sizeof(dtPoly)) + part(size_t(h.maxLinkCount), sizeof(dtLink)) +
           part(size_t(h.detailMeshCount), sizeof(dtPolyDetail)) + part(size_t(h.detailVertCount), 3 * sizeof(float)) +
           part(size_t(h.detailTriCount), 4) + part(size_t(h.bvNodeCount), sizeof(dtBVNode)) +
           part(size_t(h.offMeshConCount), sizeof(dtOffMeshConnection));
}

}  // namespace

// Rasterises triangles `first` up to but not including `end`. Indexes advance by 3 per triangle
// and areas by 1, while the vertex list is passed whole because the indexes count from its start.
static bool rasterise(rcContext& ctx, const Triangles& geo, int first, int end, rcHeightfield& solid, int climb) {
    return rcRasterizeTriangles(&ctx, geo.verts.data(), static_cast<int>(geo.verts.size() / 3), geo.tris.data() + 3 * first,
                                geo.areas.data() + first, end - first, solid, climb);
}

// What the phases hand on to each other; each phase frees what no later one needs.
struct NavMeshBuild::State {
    NavMeshInput input;
    BuildContext ctx;
    // Lifetimes by step number: geo 0 to 1, solid 0 to 3, chf 3 to 9, contours 7 to 8, polys 8 to
    // the last step, which leaves only data of use.
    Triangles geo;
    rcConfig cfg{};
    HeightfieldPtr solid;
    CompactPtr chf;
    ContoursPtr contours;
    Polygons polys;
    std::vector<unsigned char> data;
};

NavMeshBuild::NavMeshBuild(NavMeshInput input) : state_(std::make_unique<State>()) { state_->input = std::move(input); }
NavMeshBuild::~NavMeshBuild() = default;

// The bytes are moved out and not copied, so they can be taken once.
std::vector<unsigned char> NavMeshBuild::take_data() { return finished() ? std::move(state_->data) : std::vector<unsigned char>{}; }

// Runs the phase numbered done_ and moves on only if it succeeds. A failure is final: it frees the
// state, and each later call reports that the build is over.
Status NavMeshBuild::step() {
    auto fail = [this](const std::string& what) {
        // After the reset the references taken below (s, input, cfg, ctx) point to nothing, so
        // every failure has to return at once.
        failed_ = true;
        state_.reset();
        return Status::fail("navigation mesh: " + what);
    };
    // Comes before state_ is used, because a failed build no longer has one.
    if (failed_ || finished()) return Status::fail("navigation mesh: the build is over");
    State& s = *state_;
    const NavMeshInput& input = s.input;
    // A reference and not a copy, so the checks in step 0 see the config that step has just
    // assigned through s.cfg.
    const rcConfig& cfg = s.cfg;
    BuildContext& ctx = s.ctx;
    auto recast_failed = [&](const char* step) {
        // The message is put together before fail() frees the state that last_error lives in.
        return fail(fmt::format("{} failed{}{}", step, s.ctx.last_error.empty() ? "" : ": ", s.ctx.last_error));
    };
    switch (done_) {
        case 0: {
            if (input.ground.empty()) return fail("no ground");
            // The negated form refuses NaN as well. A cell_size of 0 is allowed and means half the
            // agent's radius, as make_config works out.
            if (!(input.agent_radius > 0.f && input.agent_height > 0.f && input.agent_climb >= 0.f &&
                  input.cell_size >= 0.f && input.cell_height > 0.f))
                return fail("agent and cell sizes must be positive");
            for (const auto* list : {&input.ground, &input.obstacles})
                for (const NavBox& b : *list)
                    if (!finite_box(b)) return fail("a box has a non-finite value or a size that is not positive");
            // Ground tops first: a span merged later with a taller obstacle span takes the obstacle's
            // (null) area, so box and wall tops never become walkable islands.
            for (const NavBox& b : input.ground) add_box(s.geo, b, RC_WALKABLE_AREA, 2);
            for (const NavBox& b : input.obstacles) add_box(s.geo, b, RC_NULL_AREA);
            s.cfg = make_config(input, s.geo);
            // Bounds the memory and time of a build: 4000 by 4000 cells just pass, 4001 by 4000 do
            // not.
            if (cfg.width <= 0 || cfg.height <= 0 || static_cast<long>(cfg.width) * cfg.height > 16'000'000L)
                return fail(fmt::format("grid of {}x{} cells is empty or too large", cfg.width, cfg.height));
            s.solid.reset(rcAllocHeightfield());
            if (!s.solid ||
                !rcCreateHeightfield(&ctx, *s.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
                return recast_failed("heightfield");
            // Ground tops here, obstacles in the next step: Recast rasterises triangle after
            // triangle, so the two calls make the heightfield one call would.
            if (!rasterise(ctx, s.geo, 0, 2 * static_cast<int>(input.ground.size()), *s.solid, cfg.walkableClimb))
                return recast_failed("rasterising");
            break;
        }
        // Ground boxes gave 2 triangles each and obstacles 12. With 3 ground boxes and 2
        // obstacles, triangles 0 to 5 are ground and this call takes 6 to 29.
        case 1:
            if (!rasterise(ctx, s.geo, 2 * static_cast<int>(input.ground.size()), static_cast<int>(s.geo.areas.size()),
                           *s.solid, cfg.walkableClimb))
                return recast_failed("rasterising");
            s.geo = {};
            break;
        // These run before the compact heightfield is made, because it keeps only spans still
        // marked walkable. The first filter can make low steps walkable, so it precedes the two
        // that take away ledges and places with too little headroom.
        case 2:
            rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *s.solid);
            rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *s.solid);
            rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *s.solid);
            break;
        case 3:
            s.chf.reset(rcAllocCompactHeightfield());
            if (!s.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *s.solid, *s.chf))
                return recast_failed("compact heightfield");
            s.solid.reset();
            break;
        // For a ground box centred at height 0 and 1 tall, with a climb of 0.5 and a cell height
        // of 0.25, the marked range is -0.75 to -0.25, well below its top at 0.5.
        case 4:
            // The rasteriser only sees surfaces: a floor inside or under a box is still open ground
            // below its lid. Boxes are solid, so mark them (before eroding, so the floor keeps clear
            // of them by a radius); a ground box keeps its top.
            for (const NavBox& b : input.ground)
                mark_solid(ctx, b, b.position.y - b.size.y * 0.5f - cfg.ch,
                           b.position.y + b.size.y * 0.5f - input.agent_climb - cfg.ch, *s.chf);
            // One cell of slack above and below allows for heights rounded to the grid. The range
            // therefore includes the obstacle's own top, which the low-step filter may have made
            // walkable.
            for (const NavBox& b : input.obstacles)
                mark_solid(ctx, b, b.position.y - b.size.y * 0.5f - cfg.ch, b.position.y + b.size.y * 0.5f + cfg.ch,
                           *s.chf);
            if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *s.chf)) return recast_failed("eroding");
            break;
        // The regions of the next step are grown from this field, so the two cannot swap places.
        case 5:
            if (!rcBuildDistanceField(&ctx, *s.chf)) return recast_failed("distance field");
            break;
        case 6:
            // The border of 0 fits a mesh that is a single tile, with no neighbour to overlap.
            if (!rcBuildRegions(&ctx, *s.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
                return recast_failed("regions");
            break;
        case 7:
            s.contours.reset(rcAllocContourSet());
            if (!s.contours || !rcBuildContours(&ctx, *s.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *s.contours))
                return recast_failed("contours");
            break;
        case 8:
            s.polys.poly.reset(rcAllocPolyMesh());
            if (!s.polys.poly || !rcBuildPolyMesh(&ctx, *s.contours, cfg.maxVertsPerPoly, *s.polys.poly))
                return recast_failed("polygon mesh");
            // The contours are done with, but chf stays: the detail mesh in the next step samples
            // its heights.
            s.contours.reset();
            break;
        case 9:
            s.polys.detail.reset(rcAllocPolyMeshDetail());
            if (!s.polys.detail || !rcBuildPolyMeshDetail(&ctx, *s.polys.poly, *s.chf, cfg.detailSampleDist,
                                                          cfg.detailSampleMaxError, *s.polys.detail))
                return recast_failed("detail mesh");
            s.chf.reset();
            // Both limits are tested here, where the reason is known; the tile builder would only
            // report that it failed. The vertex limit comes from the 16-bit indexes polygons use.
            if (s.polys.poly->npolys == 0) return fail("no walkable area left after keeping clear of obstacles");
            if (s.polys.poly->nverts >= 0xffff) return fail("too many vertices for one tile");
            break;
        // The last phase. The finished() test at the top keeps later calls from getting here
        // again.
        default:
            s.data = make_tile_data(input, cfg, s.polys);
            if (s.data.empty()) return fail("Detour could not make a tile of the polygons");
            s.polys = {};
            break;
    }
    ++done_;
    return Status::ok();
}

// Runs every phase in a row and stops at the first failure, passing its message on. The bytes are
// those a build spread over many calls would give.
Result<std::vector<unsigned char>> build_nav_mesh_data(const NavMeshInput& input) {
    NavMeshBuild build(input);
    while (!build.finished())
        if (Status step = build.step(); !step) return Result<std::vector<unsigned char>>::fail(std::move(step.error));
    return Result<std::vector<unsigned char>>::ok(build.take_data());
}

Result<std::shared_ptr<NavMesh>> load_nav_mesh_data(const std::vector<unsigned char>& data) {
    auto fail = [](const std::string& what) {
        return Result<std::shared_ptr<NavMesh>>::fail("navigation mesh: " + what);
    };
    // The length test has to come first, since tile_size reads a whole header. A wrong magic or
    // version makes tile_size return 0, which cannot equal the length here.
    if (data.size() < sizeof(dtMeshHeader) || tile_size(data) != data.size())
        return fail("tile data do not add up to a tile");
    // Detour keeps the bytes and writes its links into them, so it gets its own copy.
    auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<int>(data.size()), DT_ALLOC_PERM));
    if (!copy) return fail("out of memory");
    std::copy(data.begin(), data.end(), copy);
    // Owned from here on, so the early returns below release whatever mesh and query were already
    // made.
    std::shared_ptr<NavMesh> nav(new NavMesh());
    nav->mesh_ = dtAllocNavMesh();
    if (!nav->mesh_ || dtStatusFailed(nav->mesh_->init(copy, static_cast<int>(data.size()), DT_TILE_FREE_DATA))) {
        // The flag hands the copy to the mesh only when init succeeds; until then it has to be
        // freed here.
        dtFree(copy);
        return fail("Detour could not load the tile");
    }
    nav->query_ = dtAllocNavMeshQuery();
    if (!nav->query_ || dtStatusFailed(nav->query_->init(nav->mesh_, kQueryNodes)))
        return fail("query object could not be set up");
    // component_of indexes the table this fills, so it has to run before the mesh is handed out.
    nav->find_components();
    return Result<std::shared_ptr<NavMesh>>::ok(std::move(nav));
}

// Goes through the same bytes and the same loader as a baked mesh, so both kinds are checked and
// set up alike.
Result<std::shared_ptr<NavMesh>> build_nav_mesh(const NavMeshInput& input) {
    const auto data = build_nav_mesh_data(input);
    if (!data) return Result<std::shared_ptr<NavMesh>>::fail(data.error);
    return load_nav_mesh_data(*data);
}

void NavMesh::find_components() {
    // The const cast picks the public getTile; the non-const overload is private to Detour. Tile 0
    // is the whole mesh.
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh_)->getTile(0);
    const int n = tile->header->polyCount;
    // Area seen from above: the polygon is cut into a fan of triangles around its first vertex and
    // height is ignored. A 2 by 2 square gives two triangles of 2 each, 4 in all.
    auto poly_area = [tile](const dtPoly& p) {
        const float* v0 = &tile->verts[p.verts[0] * 3];
        float a = 0.f;
        for (int k = 2; k < p.vertCount; ++k) {
            const float* v1 = &tile->verts[p.verts[k - 1] * 3];
            const float* v2 = &tile->verts[p.verts[k] * 3];
            a += std::abs((v1[0] - v0[0]) * (v2[2] - v0[2]) - (v2[0] - v0[0]) * (v1[2] - v0[2])) * 0.5f;
        }
        return a;
    };
    // Flood fill over the polygon links; the part with the largest area is the main floor.
    component_.assign(static_cast<size_t>(n), -1);
    std::vector<float> areas;
    std::vector<int> open;
    for (int seed = 0; seed < n; ++seed) {
        // Already reached from an earlier seed, so it belongs to that part.
        if (component_[static_cast<size_t>(seed)] >= 0) continue;
        const int c = static_cast<int>(areas.size());
        areas.push_back(0.f);
        component_[static_cast<size_t>(seed)] = c;
        open.assign(1, seed);
        while (!open.empty()) {
            const dtPoly& p = tile->polys[open.back()];
            open.pop_back();
            areas.back() += poly_area(p);
            for (unsigned int k = p.firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
                // With a single tile, the polygon's index within it is enough to find its entry.
                const int j = static_cast<int>(mesh_->decodePolyIdPoly(tile->links[k].ref));
                if (component_[static_cast<size_t>(j)] >= 0) continue;
                // Labelled when pushed and not when popped, so no polygon enters the stack twice
                // and each area is added once.
                component_[static_cast<size_t>(j)] = c;
                open.push_back(j);
            }
        }
    }
    // Parts are numbered by their place in `areas`, so the position of the maximum is the part's
    // number. On a tie the lower number wins.
    main_component_ = static_cast<int>(std::max_element(areas.begin(), areas.end()) - areas.begin());
}

int NavMesh::component_of(PolyRef poly) const {
    // The reference is checked before it is decoded, because one from another mesh could index
    // past the end of component_.
    if (!poly || !mesh_->isValidPolyRef(poly)) return -1;
    return component_[mesh_->decodePolyIdPoly(poly)];
}

// `extents` is the half-size of the search box around p, so a point farther from the mesh than
// that gives no result.
std::optional<SurfacePoint> NavMesh::closest_point(Vec3 p, Vec3 extents) const {
    SurfacePoint out;
    const float ext[3] = {extents.x, extents.y, extents.z};
    const float at[3] = {p.x, p.y, p.z};
    float nearest[3];
    // A search that finds nothing still counts as a success in Detour, with polygon 0, so both are
    // tested.
    if (dtStatusFailed(query_->findNearestPoly(at, ext, filter_.get(), &out.poly, nearest)) || !out.poly)
        return std::nullopt;
    out.position = to_vec(nearest);
    return out;
}

// Walks from a known polygon towards `to` and stops at walls. If it cannot move, it returns `from`
// unchanged, so the result can be fed into the next call.
SurfacePoint NavMesh::move_along_surface(const SurfacePoint& from, Vec3 to) const {
    if (!from.poly || !mesh_->isValidPolyRef(from.poly)) {
        if (!told_foreign_point_)
            log_line(fmt::format("navigation mesh: a move starts from polygon {}, which is not on this mesh; "
                                 "the point stays where it is",
                                 from.poly));
        // Set after the first report, so repeated calls with such a point do not fill the log.
        told_foreign_point_ = true;
        return from;
    }
    constexpr int kMaxVisited = 16;
    dtPolyRef visited[kMaxVisited];
    int nvisited = 0;
    const float start[3] = {from.position.x, from.position.y, from.position.z};
    const float end[3] = {to.x, to.y, to.z};
    float result[3];
    if (dtStatusFailed(query_->moveAlongSurface(from.poly, start, end, filter_.get(), result, visited, &nvisited,
                                                kMaxVisited)) ||
        nvisited == 0)
        return from;
    // The last polygon visited goes with the end point, so a following move can start from it
    // without a search. The nvisited test above keeps this index from being -1.
    SurfacePoint out{to_vec(result), visited[nvisited - 1]};
    // The search works in the plane; put the point back on the polygon's surface.
    float h = out.position.y;
    // If the height query fails, h keeps the height the move gave.
    if (dtStatusSucceed(query_->getPolyHeight(out.poly, result, &h))) out.position.y = h;
    return out;
}

// For callers that hold no polygon: it pays for a nearest-polygon search on each call, and a start
// off the mesh comes back unchanged.
Vec3 NavMesh::move_along_surface(Vec3 from, Vec3 to) const {
    const auto start = closest_point(from);
    if (!start) return from;
    return move_along_surface(*start, to).position;
}

// The main floor is the connected part with the largest area; a point with no mesh within
// `extents` is not on it.
bool NavMesh::on_main_floor(Vec3 p, Vec3 extents) const {
    const auto at = closest_point(p, extents);
    return at && component_of(at->poly) == main_component_;
}

// Compares part numbers worked out at load time, so it costs two nearest-point searches and no
// path search. False if either point is off the mesh.
bool NavMesh::connected(Vec3 a, Vec3 b, Vec3 extents) const {
    const auto pa = closest_point(a, extents);
    const auto pb = closest_point(b, extents);
    return pa && pb && component_of(pa->poly) == component_of(pb->poly);
}

}  // namespace engine
