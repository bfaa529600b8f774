// NavAgent: objects follow their crowd agents; code moves slide over the mesh.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/nav/nav_world.h"

using namespace engine;

namespace {

std::shared_ptr<NavMesh> open_floor() {
    NavMeshInput in;
    in.ground.push_back(NavBox{{0.f, -0.5f, 0.f}, {40.f, 1.f, 40.f}, 0.f});
    in.obstacles.push_back(NavBox{{0.f, 1.f, 10.f}, {40.f, 2.f, 1.f}, 0.f});  // a wall across z = 10
    auto mesh = build_nav_mesh(in);
    EXPECT_TRUE(mesh) << mesh.error;
    return mesh.value.value_or(nullptr);
}

class NavAgentTest : public ::testing::Test {
protected:
    void SetUp() override { world_.nav().set_mesh(open_floor()); }
    void seconds(float s) {
        for (int i = 0; i < int(s * 60.f); ++i) world_.step(1.f / 60.f);
    }
    World world_;
};

TEST_F(NavAgentTest, ObjectWalksToItsDestinationAndStopsWhenToldKeepingIt) {
    auto& o = world_.create_object("runner");
    auto& agent = o.add<NavAgent>();
    agent.set_destination({10.f, 0.f, -10.f});
    seconds(1.f);
    const Vec3 moved = o.transform().position();
    EXPECT_GT(glm::length(Vec3(moved.x, 0.f, moved.z)), 2.f);
    agent.set_is_stopped(true);
    seconds(1.f);
    EXPECT_NEAR(glm::distance(o.transform().position(), moved), 0.f, 0.3f);
    ASSERT_TRUE(agent.destination());
    EXPECT_NEAR(agent.destination()->x, 10.f, 0.1f);
    agent.set_is_stopped(false);
    seconds(4.f);
    EXPECT_LT(glm::distance(o.transform().position(), Vec3(10.f, o.transform().position().y, -10.f)), 0.6f);
}

TEST_F(NavAgentTest, CodeMovesSlideAlongWallsAndStayOnTheMesh) {
    auto& o = world_.create_object("human");
    o.transform().set_position({0.f, 0.f, 5.f});
    auto& agent = o.add<NavAgent>();
    agent.set_obstacle_avoidance(Avoidance::none);
    for (int i = 0; i < 120; ++i) {
        o.transform().translate_world(Vec3(0.05f, 0.f, 0.1f));  // into the wall, at an angle
        world_.step(1.f / 60.f);
    }
    const Vec3 p = o.transform().position();
    EXPECT_LT(p.z, 10.f - 0.5f) << "stopped short of the wall";
    EXPECT_GT(p.x, 4.f) << "slid along it";
}

TEST_F(NavAgentTest, DeactivatedObjectsLeaveTheCrowdAndComeBackWithTheirDestination) {
    auto& o = world_.create_object("bot");
    auto& agent = o.add<NavAgent>();
    agent.set_destination({-12.f, 0.f, -12.f});
    seconds(0.5f);
    ASSERT_EQ(world_.nav().crowd()->agent_count(), 1);
    o.set_active(false);
    seconds(0.1f);
    EXPECT_EQ(world_.nav().crowd()->agent_count(), 0);
    o.set_active(true);
    seconds(6.f);
    EXPECT_EQ(world_.nav().crowd()->agent_count(), 1);
    EXPECT_LT(glm::distance(o.transform().position(), Vec3(-12.f, o.transform().position().y, -12.f)), 0.6f);
}

}  // namespace
