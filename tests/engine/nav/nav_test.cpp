/*
 * Builds navigation meshes from a small made-up room and checks mesh queries and crowd movement
 * against positions worked out from the room's dimensions. The fixture builds one mesh for its
 * whole suite and its tests share it, while the crowds, which hold the changing state, are made
 * inside the tests that use them. A crowd test adds agents, gives them destinations, advances time
 * in ticks of kDt and then reads positions back. Many expected coordinates are a box face moved
 * out by an agent radius of 0.5, so changing the room means recomputing them.
 */
#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <random>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/nav/nav_crowd.h"
#include "engine/nav/nav_mesh.h"

namespace engine {
namespace {

constexpr float kDt = 1.f / 60.f;

// A 40 x 40 room: boundary walls and an 8 x 8 block in the middle. Outside it, a 3-high walkable
// platform that nothing reaches, standing on a slab of floor of its own.
NavMeshInput room() {
    // Each box is a centre followed by full sizes. A ground box centred at y = -0.5 and 1 high has
    // its top at y = 0, and the platform centred at 1.5 and 3 high has its top at y = 3. The walls
    // are centred at 20.5 and 1 thick, so their inner faces stand at 20.
    NavMeshInput in;
    in.ground.push_back({{0.f, -0.5f, 0.f}, {40.f, 1.f, 40.f}, 0.f});
    in.ground.push_back({{30.f, -0.5f, 0.f}, {10.f, 1.f, 10.f}, 0.f});
    in.ground.push_back({{30.f, 1.5f, 0.f}, {6.f, 3.f, 6.f}, 0.f});
    in.obstacles.push_back({{0.f, 1.5f, 0.f}, {8.f, 3.f, 8.f}, 0.f});
    in.obstacles.push_back({{0.f, 1.5f, -20.5f}, {42.f, 3.f, 1.f}, 0.f});
    in.obstacles.push_back({{0.f, 1.5f, 20.5f}, {42.f, 3.f, 1.f}, 0.f});
    in.obstacles.push_back({{-20.5f, 1.5f, 0.f}, {1.f, 3.f, 40.f}, 0.f});
    in.obstacles.push_back({{20.5f, 1.5f, 0.f}, {1.f, 3.f, 40.f}, 0.f});
    return in;
}

// The mesh is shared by all tests of the suite, so a test must leave it as it found it. Anything a
// test changes belongs in a crowd of its own.
class NavTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto built = build_nav_mesh(room());
        ASSERT_TRUE(built) << built.error;
        mesh_ = *built;
    }
    static void TearDownTestSuite() { mesh_.reset(); }

    // Inside the block's footprint grown by the agent radius (less a little for the rasteriser).
    static bool inside_block(Vec3 p) { return std::abs(p.x) < 4.4f && std::abs(p.z) < 4.4f; }

    // Searches a very narrow box around the point and then wants the found point within a
    // millimetre-scale distance in x and z. Height is only held to the search box, since the mesh
    // surface may sit slightly above or below the real floor.
    static bool on_mesh(Vec3 p) {
        const auto at = mesh_->closest_point(p, {0.05f, 0.5f, 0.05f});
        return at && glm::distance(Vec2(at->position.x, at->position.z), Vec2(p.x, p.z)) < 1e-3f;
    }

    static std::shared_ptr<NavMesh> mesh_;
};
std::shared_ptr<NavMesh> NavTest::mesh_;

float flat_distance(Vec3 a, Vec3 b) { return glm::distance(Vec2(a.x, a.z), Vec2(b.x, b.z)); }

// Each case starts from the valid room and spoils one thing, so the error can only come from that
// change. The exact text is compared, which means rewording a message in the builder has to be
// matched here.
TEST(NavMeshBuild, RejectsUnusableInput) {
    struct Case {
        const char* name;
        NavMeshInput input;
        const char* error;
    };
    NavMeshInput no_ground = room();
    no_ground.ground.clear();
    NavMeshInput bad_box = room();
    bad_box.obstacles[0].size.y = -1.f;
    NavMeshInput nan_box = room();
    nan_box.ground[0].position.x = std::nanf("");
    // The box spans x from -35 to 45, y from -3 to 3 and z from -25 to 25. That swallows the main
    // floor and the outer slab and comes level with the platform's top, so no ground is left to
    // walk on.
    NavMeshInput buried = room();
    buried.obstacles.push_back({{5.f, 0.f, 0.f}, {80.f, 6.f, 50.f}, 0.f});
    const Case cases[] = {
        {"no ground", no_ground, "navigation mesh: no ground"},
        {"negative size", bad_box, "navigation mesh: a box has a non-finite value or a size that is not positive"},
        {"nan", nan_box, "navigation mesh: a box has a non-finite value or a size that is not positive"},
        {"all covered", buried, "navigation mesh: no walkable area left after keeping clear of obstacles"},
    };
    for (const Case& c : cases) {
        const auto built = build_nav_mesh(c.input);
        EXPECT_FALSE(built) << c.name;
        EXPECT_EQ(built.error, c.error) << c.name;
    }
}

TEST_F(NavTest, NoPolygonOnTopOfOrInsideTheBlockOrUnderThePlatform) {
    // The cast picks the const overload of getTile, which is the public one in Detour. Only tile 0
    // is examined.
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh_->detour())->getTile(0);
    ASSERT_GT(tile->header->polyCount, 0);
    for (int i = 0; i < tile->header->polyCount; ++i) {
        const dtPoly& poly = tile->polys[i];
        Vec3 centre{0.f};
        // A polygon stores indices into the tile's vertex array, which holds three floats per
        // vertex. Dividing each vertex by the count while adding gives the average, and as the
        // polygons are convex this point lies inside them.
        for (int k = 0; k < poly.vertCount; ++k) {
            const float* v = &tile->verts[poly.verts[k] * 3];
            centre += Vec3{v[0], v[1], v[2]} / static_cast<float>(poly.vertCount);
        }
        EXPECT_FALSE(inside_block(centre)) << "polygon " << i << " at " << centre.x << ", " << centre.z;
        // The platform covers x from 27 to 33 and z from -3 to 3. The height limit of 1 tells the
        // slab's floor at 0 from the platform's own top at 3, which is meant to be walkable.
        const bool under_platform = std::abs(centre.x - 30.f) < 3.f && std::abs(centre.z) < 3.f && centre.y < 1.f;
        EXPECT_FALSE(under_platform) << "polygon " << i << " at " << centre.x << ", " << centre.z;
        const bool on_floor = std::abs(centre.y) < 0.15f, on_platform = std::abs(centre.y - 3.f) < 0.15f;
        EXPECT_TRUE(on_floor || on_platform) << "polygon " << i << " at height " << centre.y;
    }
}

TEST_F(NavTest, ObstacleTopsAreNotWalkableAndFloorKeepsClearOfWalls) {
    // Nothing on top of the block or the walls, even when searching right there.
    EXPECT_FALSE(mesh_->closest_point({0.f, 3.f, 0.f}, {3.f, 0.5f, 3.f}));
    // The search reaches z from 20.1 to 20.9, inside the wall's thickness, and y from 2.5 to 3.5.
    // Neither the floor at y = 0 nor anything beside the wall can answer it by mistake.
    EXPECT_FALSE(mesh_->closest_point({0.f, 3.f, 20.5f}, {10.f, 0.5f, 0.4f}));
    // The floor stops an agent radius short of the block.
    const auto near_block = mesh_->closest_point({0.f, 0.f, -4.1f});
    ASSERT_TRUE(near_block);
    EXPECT_LE(near_block->position.z, -4.4f);
    EXPECT_NEAR(near_block->position.y, 0.f, 0.15f);
}

TEST_F(NavTest, MainFloorAndConnectivity) {
    EXPECT_TRUE(mesh_->on_main_floor({-15.f, 0.f, -15.f}));
    EXPECT_TRUE(mesh_->connected({-15.f, 0.f, -15.f}, {15.f, 0.f, 8.f}));
    // The platform is walkable but cut off from the floor.
    const auto top = mesh_->closest_point({30.f, 3.f, 0.f});
    ASSERT_TRUE(top);
    EXPECT_NEAR(top->position.y, 3.f, 0.15f);
    EXPECT_FALSE(mesh_->on_main_floor({30.f, 3.f, 0.f}));
    EXPECT_FALSE(mesh_->connected({-15.f, 0.f, -15.f}, {30.f, 3.f, 0.f}));
    // A point with no mesh anywhere near it must read as false.
    EXPECT_FALSE(mesh_->on_main_floor({100.f, 0.f, 100.f}));
}

TEST_F(NavTest, MoveAlongSurfaceSlidesAlongAWall) {
    // Pushing diagonally into the block's south face slides east along it.
    const Vec3 end = mesh_->move_along_surface(Vec3{-2.f, 0.f, -8.f}, Vec3{2.f, 0.f, 0.f});
    EXPECT_NEAR(end.z, -4.5f, 0.2f);
    EXPECT_NEAR(end.x, 2.f, 0.2f);
    // Against the boundary: stops at the wall, keeps the sideways part.
    const Vec3 out = mesh_->move_along_surface(Vec3{10.f, 0.f, 15.f}, Vec3{14.f, 0.f, 40.f});
    EXPECT_NEAR(out.z, 19.5f, 0.2f);
    EXPECT_NEAR(out.x, 14.f, 0.2f);
}

TEST(NavMeshMove, AStartNotOnTheMeshStaysAndIsSaidOnce) {
    const auto built = build_nav_mesh(room());
    ASSERT_TRUE(built) << built.error;
    const NavMesh& mesh = **built;
    // Both points have a sensible position but a polygon reference this mesh does not own; 0 is
    // Detour's null reference. The single log line names polygon 0, so the first bad move is
    // reported and the second stays silent.
    const SurfacePoint foreign[] = {{{-15.f, 0.f, -15.f}, 0}, {{-15.f, 0.f, -15.f}, 0xfffffff0u}};
    LogCapture log;
    for (const SurfacePoint& from : foreign) {
        const SurfacePoint out = mesh.move_along_surface(from, {-10.f, 0.f, -15.f});
        EXPECT_EQ(out.poly, from.poly);
        EXPECT_EQ(out.position, from.position);
    }
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "navigation mesh: a move starts from polygon 0, which is not on this mesh; "
                              "the point stays where it is");
}

TEST_F(NavTest, MoveAlongSurfaceNeverLeavesTheMesh) {
    // A fixed seed repeats the same walk on every run with the same standard library, so the step
    // number printed on failure is enough to find the bad move again.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-30.f, 30.f);
    std::uniform_real_distribution<float> step(-3.f, 3.f);
    auto at = mesh_->closest_point({-15.f, 0.f, -15.f});
    ASSERT_TRUE(at);
    // The point carries its polygon along with its position, and each move starts from the result
    // of the one before. An error that leaves the mesh or names a wrong polygon therefore carries
    // into the following steps instead of being hidden by a fresh search.
    SurfacePoint p = *at;
    for (int i = 0; i < 2000; ++i) {
        // Mostly short steps like a steered runner, sometimes a long shove far outside the room.
        const Vec3 to = i % 50 == 0 ? Vec3{coord(rng) * 3.f, 0.f, coord(rng) * 3.f}
                                    : p.position + Vec3{step(rng), 0.f, step(rng)};
        p = mesh_->move_along_surface(p, to);
        ASSERT_TRUE(p) << i;
        ASSERT_TRUE(on_mesh(p.position)) << i;
        ASSERT_FALSE(inside_block(p.position)) << i;
        ASSERT_LT(std::abs(p.position.x), 20.f) << i;
        ASSERT_LT(std::abs(p.position.z), 20.f) << i;
        ASSERT_NEAR(p.position.y, 0.f, 0.15f) << i;
    }
}

// Advances in fixed ticks and drops any part of a tick left over, so 2 seconds is about 120
// updates. Destinations and speeds must be set before the call.
void run(NavCrowd& crowd, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) crowd.update(kDt);
}

// Without avoidance two agents meeting head-on push straight into each other and stall; with
// any of Detour's qualities they pass.
TEST_F(NavTest, AvoidingAgentsSwapPlacesAroundTheBlock) {
    for (Avoidance avoidance : {Avoidance::low, Avoidance::medium, Avoidance::high}) {
        NavCrowd crowd(mesh_);
        AgentParams params;
        params.avoidance = avoidance;
        // Two pairs swapping places across the block, meeting on the way.
        const Vec3 from[4] = {{-15, 0, -15}, {15, 0, -15}, {15, 0, 8}, {-15, 0, 15}};
        // Agent 0 trades places with agent 2 and agent 1 with agent 3. The longer trip is about 42
        // units in a straight line, some 8.5 seconds at 5 units/s, so 20 seconds leaves time for
        // going round the block and each other.
        const Vec3 to[4] = {from[2], from[3], from[0], from[1]};
        std::vector<AgentHandle> agents;
        for (int i = 0; i < 4; ++i) {
            agents.push_back(crowd.add_agent(from[i], params));
            ASSERT_TRUE(crowd.valid(agents.back()));
            ASSERT_TRUE(crowd.set_destination(agents.back(), to[i]));
        }
        run(crowd, 20.f);
        for (int i = 0; i < 4; ++i) {
            const Vec3 p = crowd.position(agents[static_cast<size_t>(i)]);
            EXPECT_LE(flat_distance(p, to[i]), 0.5f) << "avoidance " << static_cast<int>(avoidance);
        }
    }
}

TEST_F(NavTest, AgentMovesAtItsSpeed) {
    NavCrowd crowd(mesh_);
    const AgentHandle a = crowd.add_agent({-15.f, 0.f, -15.f}, {});
    crowd.set_destination(a, {15.f, 0.f, -15.f});
    run(crowd, 2.f);
    // 5 units/s, reached after a quarter second at 20 units/s²: about 9.4 units in two seconds.
    EXPECT_NEAR(flat_distance(crowd.position(a), {-15.f, 0.f, -15.f}), 9.4f, 0.5f);
    EXPECT_NEAR(glm::length(crowd.velocity(a)), 5.f, 0.1f);
    // Dropping from 5 to 2 at 20 units/s² takes 0.15 s, well within the second that follows. The
    // goal is still some 20 units away, so the agent is not slowing down to arrive.
    crowd.set_speed(a, 2.f);
    run(crowd, 1.f);
    EXPECT_NEAR(glm::length(crowd.velocity(a)), 2.f, 0.1f);
}

TEST_F(NavTest, StoppedAgentKeepsItsDestinationAndStandsStillEvenWhenBumped) {
    NavCrowd crowd(mesh_);
    const AgentHandle a = crowd.add_agent({-15.f, 0.f, -10.f}, {});
    const Vec3 goal{15.f, 0.f, -10.f};
    ASSERT_TRUE(crowd.set_destination(a, goal));
    run(crowd, 1.f);
    crowd.set_stopped(a, true);
    // Stopping takes effect at once: the velocity has to read exactly zero before any further
    // update.
    const Vec3 held = crowd.position(a);
    EXPECT_TRUE(crowd.is_stopped(a));
    EXPECT_EQ(glm::length(crowd.velocity(a)), 0.f);

    // Another agent walks straight through where the stopped one stands.
    const AgentHandle b = crowd.add_agent(held + Vec3{0.f, 0.f, -6.f}, {});
    crowd.set_destination(b, held + Vec3{0.f, 0.f, 6.f});
    // The other agent has 12 units to go, about 2.5 seconds at 5 units/s, so 180 frames cover the
    // whole passage. Positions are compared exactly, so even a tiny push from collision handling
    // fails the test.
    for (int i = 0; i < 180; ++i) {
        crowd.update(kDt);
        ASSERT_EQ(crowd.position(a), held) << "frame " << i;
    }
    ASSERT_TRUE(crowd.destination(a));
    EXPECT_LE(flat_distance(*crowd.destination(a), goal), 0.01f);

    // No new destination is given here. The agent must take up the old one, with about 26 units
    // left and 8 seconds to do it.
    crowd.set_stopped(a, false);
    EXPECT_FALSE(crowd.is_stopped(a));
    run(crowd, 8.f);
    EXPECT_LE(flat_distance(crowd.position(a), goal), 0.5f);
}

// A target's place on the mesh is remembered: asked again, before and after many other targets
// have been placed, it must be what the mesh says, and a target off the mesh still refused.
TEST_F(NavTest, DestinationsArePlacedAsTheMeshPlacesThemEveryTime) {
    NavCrowd crowd(mesh_);
    const AgentHandle a = crowd.add_agent({-15.f, 0.f, -15.f}, {});
    // The list holds pairs that a careless lookup would mix up: the same x and z at heights 0 and
    // 0.3, the same x with opposite z, and -0 beside 0, which compare equal but differ in their
    // bits.
    const Vec3 targets[] = {
        {12.f, 0.f, -9.f}, {12.f, 0.f, 9.f}, {-9.f, 0.f, 12.f}, {12.f, 0.3f, -9.f},  // shared coordinates
        {0.f, 0.f, 0.f},    // inside the block, far from any floor: refused
        {30.f, 3.f, 0.f},   // the platform's top
        {4.9f, 0.f, 0.f}, {-0.f, 0.f, -6.f}, {0.f, 0.f, -6.f},
    };
    // The mesh is asked afresh for each target and the crowd must agree exactly, both on accepting
    // it and on the position. A failed ASSERT leaves only this lambda, so later rounds still run.
    auto check_all = [&](const char* when) {
        for (const Vec3& t : targets) {
            SCOPED_TRACE(std::string(when) + " " + std::to_string(t.x) + "," + std::to_string(t.y) + "," +
                         std::to_string(t.z));
            const auto expected = mesh_->closest_point(t);
            ASSERT_EQ(crowd.set_destination(a, t), bool(expected));
            if (expected) {
                EXPECT_EQ(*crowd.destination(a), expected->position);
            }
        }
    };
    check_all("first");
    check_all("again");
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> coord(-19.f, 19.f);
    // Some of these land inside the block and are refused, so the results are ignored. They serve
    // to fill and overwrite whatever the crowd remembers before the list is checked again.
    for (int i = 0; i < 5000; ++i) crowd.set_destination(a, {coord(rng), 0.f, coord(rng)});
    check_all("after many others");
}

TEST_F(NavTest, StaleHandlesReadInvalidAfterRemovalAndSlotReuse) {
    NavCrowd crowd(mesh_);
    const AgentHandle a = crowd.add_agent({-15.f, 0.f, -15.f}, {});
    const AgentHandle keep = crowd.add_agent({15.f, 0.f, -15.f}, {});
    crowd.remove_agent(a);
    EXPECT_FALSE(crowd.valid(a));
    const AgentHandle b = crowd.add_agent({-10.f, 0.f, 10.f}, {});
    EXPECT_EQ(b.index, a.index);  // the slot was reused...
    EXPECT_NE(b, a);              // ...under a new generation
    EXPECT_FALSE(crowd.valid(a));
    // A stale handle must do nothing and read as empty, even though its index now belongs to b.
    // Stopping or removing through a must leave b running and counted.
    EXPECT_EQ(crowd.position(a), Vec3(0.f));
    EXPECT_FALSE(crowd.set_destination(a, {0.f, 0.f, 10.f}));
    EXPECT_FALSE(crowd.destination(b));
    crowd.set_stopped(a, true);
    EXPECT_FALSE(crowd.is_stopped(b));
    crowd.remove_agent(a);
    EXPECT_TRUE(crowd.valid(b));
    EXPECT_TRUE(crowd.valid(keep));
    EXPECT_EQ(crowd.agent_count(), 2);
    EXPECT_FALSE(crowd.valid(AgentHandle{}));
    EXPECT_FALSE(crowd.add_agent({500.f, 0.f, 500.f}, {}));  // nowhere near the mesh
}

TEST_F(NavTest, CrowdGrowsAndKeepsEveryAgent) {
    // Starts with room for 4 while 24 agents follow, so the crowd has to grow while agents already
    // hold destinations. Handles given out earlier must stay valid across that.
    NavCrowd crowd(mesh_, CrowdOptions{.capacity = 4});
    std::vector<AgentHandle> agents;
    std::vector<Vec3> goals;
    for (int i = 0; i < 24; ++i) {
        const float x = -16.f + static_cast<float>(i % 8) * 4.5f;
        const float z = i < 8 ? -15.f : (i < 16 ? -9.f : 9.f);
        agents.push_back(crowd.add_agent({x, 0.f, z}, {}));
        goals.push_back({-x, 0.f, z < 0.f ? z + 25.f : -15.f});
        ASSERT_TRUE(crowd.set_destination(agents.back(), goals.back()));
        // This agent is stopped before the remaining ones join, so its stopped state has to
        // survive the later rebuild. It starts at (6.5, -15) with its goal at (-6.5, 10), about 28
        // units apart, hence the check at the end that it is still more than 10 away.
        if (i == 5) crowd.set_stopped(agents.back(), true);
    }
    EXPECT_GE(crowd.capacity(), 24);
    // A bigger agent than the crowd was made for rebuilds it too.
    AgentParams big;
    big.radius = 1.5f;
    const AgentHandle giant = crowd.add_agent({0.f, 0.f, 17.f}, big);
    ASSERT_TRUE(giant);
    for (const AgentHandle& h : agents) ASSERT_TRUE(crowd.valid(h));
    EXPECT_TRUE(crowd.is_stopped(agents[5]));
    EXPECT_EQ(crowd.params(giant)->radius, 1.5f);
    run(crowd, 25.f);
    for (size_t i = 0; i < agents.size(); ++i) {
        if (i == 5) continue;
        EXPECT_LE(flat_distance(crowd.position(agents[i]), goals[i]), 0.6f) << i;
    }
    EXPECT_GT(flat_distance(crowd.position(agents[5]), goals[5]), 10.f);
}

TEST_F(NavTest, WarpKeepsTheDestination) {
    NavCrowd crowd(mesh_);
    const AgentHandle a = crowd.add_agent({-15.f, 0.f, -15.f}, {});
    const Vec3 goal{15.f, 0.f, 15.f - 8.f};
    crowd.set_destination(a, goal);
    run(crowd, 0.5f);
    // The warp must clear the velocity but not the destination. The second warp, to a place
    // without mesh, is refused and must not disturb the agent, which still has to walk the
    // remaining 23 units or so.
    ASSERT_TRUE(crowd.warp(a, {10.f, 0.f, -15.f}));
    EXPECT_LE(flat_distance(crowd.position(a), {10.f, 0.f, -15.f}), 0.01f);
    EXPECT_EQ(glm::length(crowd.velocity(a)), 0.f);
    EXPECT_FALSE(crowd.warp(a, {300.f, 0.f, 0.f}));
    run(crowd, 8.f);
    EXPECT_LE(flat_distance(crowd.position(a), goal), 0.5f);
}

TEST_F(NavTest, AgentMovedByCodeSlidesAlongWallsAndStaysOnTheMesh) {
    NavCrowd crowd(mesh_);
    AgentParams params;
    params.avoidance = Avoidance::none;
    const AgentHandle a = crowd.add_agent({-2.f, 0.f, -8.f}, params);
    // Steered into the block's face, half a unit a frame.
    for (int i = 0; i < 16; ++i) {
        crowd.move_by_code(a, crowd.position(a) + Vec3{0.25f, 0.f, 0.5f});
        crowd.update(kDt);
        ASSERT_FALSE(inside_block(crowd.position(a))) << i;
        ASSERT_TRUE(on_mesh(crowd.position(a))) << i;
    }
    const Vec3 p = crowd.position(a);
    EXPECT_NEAR(p.z, -4.5f, 0.2f);
    EXPECT_NEAR(p.x, 2.f, 0.2f);
}

TEST(NavMeshBuild, SameMeshOnWorkerThreads) {
    const auto reference = build_nav_mesh(room());
    ASSERT_TRUE(reference) << reference.error;
    std::vector<std::future<int>> builds;
    // Each launch gets a thread of its own and builds its own input. A failed build returns -1,
    // which cannot match a real polygon count, so failures are reported from the main thread when
    // get() collects the results.
    for (int i = 0; i < 4; ++i)
        builds.push_back(std::async(std::launch::async, [] {
            const auto mesh = build_nav_mesh(room());
            return mesh ? (*mesh)->poly_count() : -1;
        }));
    for (auto& b : builds) EXPECT_EQ(b.get(), (*reference)->poly_count());
}

}  // namespace
}  // namespace engine
