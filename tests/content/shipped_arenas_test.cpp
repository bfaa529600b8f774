/*
 * Holds each shipped arena to what a match needs of it. The first test checks the counts, the
 * ground's size and every nav and start point against a freshly built mesh, then pushes against
 * the outer walls. The second lets a crowd of bots walk on such a mesh and checks that they all
 * reach their goals.
 */
#include <gtest/gtest.h>

#include <string>

#include "content/arena_file.h"
#include "engine/nav/nav_crowd.h"
#include "engine/nav/nav_mesh.h"

namespace content {
namespace {

using engine::Vec2;
using engine::Vec3;

// Height is left out, so callers judge it separately with a looser tolerance.
float flat_distance(Vec3 a, Vec3 b) { return glm::distance(Vec2(a.x, a.z), Vec2(b.x, b.z)); }

class ShippedArena : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedArena, ParsesBuildsAndEveryPointIsOnTheConnectedFloor) {
    const auto arena = read_arena_file(arena_path(GetParam()));
    ASSERT_TRUE(arena) << arena.error;
    EXPECT_GE(arena->nav_points.size(), 30u);
    EXPECT_EQ(arena->start_points.size(), 12u);
    // Room for twelve teams with trails of up to 25 units.
    EXPECT_GE(std::min(arena->ground.size.x, arena->ground.size.z), 80.f);
    EXPECT_LE(std::max(arena->ground.size.x, arena->ground.size.z), 130.f);

    const auto built = engine::build_nav_mesh(to_nav_input(*arena));
    ASSERT_TRUE(built) << built.error;
    const auto mesh = *built;
    const Vec3 first = arena->nav_points.front();
    // A failed assertion in here ends the check of that point only, and the loops go on to the
    // rest.
    auto check_point = [&](Vec3 p, const std::string& what) {
        const auto at = mesh->closest_point(p, {0.3f, 0.5f, 0.3f});
        ASSERT_TRUE(at) << what << " is not on the mesh";
        // The nearest mesh position must be practically the point itself; one snapped in from
        // beyond a wall's margin would lie further off.
        EXPECT_LE(flat_distance(at->position, p), 0.01f) << what;
        EXPECT_NEAR(at->position.y, p.y, 0.2f) << what;
        EXPECT_TRUE(mesh->on_main_floor(p)) << what;
        // Comparing every point with the same nav point ties them all to one connected area.
        EXPECT_TRUE(mesh->connected(p, first)) << what;
    };
    for (size_t i = 0; i < arena->nav_points.size(); ++i)
        check_point(arena->nav_points[i], "nav[" + std::to_string(i) + "]");
    for (size_t i = 0; i < arena->start_points.size(); ++i)
        check_point(arena->start_points[i], "start_pos[" + std::to_string(i) + "]");

    // Start points are spread out, not stacked.
    for (size_t i = 0; i < arena->start_points.size(); ++i)
        for (size_t j = i + 1; j < arena->start_points.size(); ++j)
            EXPECT_GE(flat_distance(arena->start_points[i], arena->start_points[j]), 10.f) << i << " " << j;

    // The walls hold: a shove far outside from any start point ends inside the ground.
    const float hx = arena->ground.size.x * 0.5f, hz = arena->ground.size.z * 0.5f;
    for (const Vec3& s : arena->start_points) {
        // A start at (30, 0, 20) aims for (303, 0, 207), far beyond a half extent of at most 65.
        const Vec3 end = mesh->move_along_surface(s, s * 10.f + Vec3{3.f, 0.f, 7.f});
        EXPECT_LT(std::abs(end.x), hx);
        EXPECT_LT(std::abs(end.z), hz);
    }
}

TEST_P(ShippedArena, BotsWanderingBetweenNavPointsArriveEverywhere) {
    const auto arena = read_arena_file(arena_path(GetParam()));
    ASSERT_TRUE(arena) << arena.error;
    const auto built = engine::build_nav_mesh(to_nav_input(*arena));
    ASSERT_TRUE(built) << built.error;
    const auto mesh = *built;
    engine::NavCrowd crowd(mesh);
    // Each bot leaves a start point for its own nav point, as a wandering runner would.
    const size_t n = arena->nav_points.size();
    std::vector<engine::AgentHandle> bots;
    std::vector<Vec3> goals;
    for (size_t i = 0; i < arena->start_points.size(); ++i) {
        bots.push_back(crowd.add_agent(arena->start_points[i], {}));
        ASSERT_TRUE(bots.back()) << i;
        // Goals are spread over the list from its middle on, wrapping round. With 30 points the
        // step is 2: bot 0 gets 15, bot 7 gets 29 and bot 8 gets 31 % 30 = 1. From 12 points up,
        // the twelve goals differ; an empty list would divide by zero.
        goals.push_back(arena->nav_points[(i * (n / 12) + n / 2) % n]);
        ASSERT_TRUE(crowd.set_destination(bots.back(), goals.back())) << i;
    }
    // 2400 steps of a 60th of a second make 40 simulated seconds.
    for (int frame = 0; frame < 60 * 40; ++frame) crowd.update(1.f / 60.f);
    // Checked once, after the last step, so a bot must have arrived and still be near its goal.
    for (size_t i = 0; i < bots.size(); ++i)
        EXPECT_LE(glm::distance(crowd.position(bots[i]), goals[i]), 0.5f) << "bot " << i;
}

INSTANTIATE_TEST_SUITE_P(Arenas, ShippedArena, ::testing::Values("MAP_1", "MAP_2", "MAP_3", "MAP_4"));

}  // namespace
}  // namespace content
