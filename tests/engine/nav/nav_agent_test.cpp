// NavAgent: objects follow their crowd agents; code moves slide over the mesh.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/nav/nav_world.h"

using namespace engine;

namespace {

// Walks NavAgent objects over a small floor with one wall and judges them by where their
// transforms end up. Each test sets the mesh on the world's nav system first, then adds agents and
// steps the world at 60 frames a second. The fixture's tests use the default crowd options, while
// the NavCrowdSchedule tests build their own worlds to set how many frames pass per crowd step.
std::shared_ptr<NavMesh> open_floor() {
    NavMeshInput in;
    in.ground.push_back(NavBox{{0.f, -0.5f, 0.f}, {40.f, 1.f, 40.f}, 0.f});
    // As wide as the floor, so there is no way round it.
    in.obstacles.push_back(NavBox{{0.f, 1.f, 10.f}, {40.f, 2.f, 1.f}, 0.f});  // a wall across z = 10
    auto mesh = build_nav_mesh(in);
    // EXPECT, not ASSERT: ASSERT returns without a value, which does not compile in a function
    // that returns one. A failed build therefore goes on and returns null.
    EXPECT_TRUE(mesh) << mesh.error;
    return mesh.value.value_or(nullptr);
}

class NavAgentTest : public ::testing::Test {
protected:
    void SetUp() override { engine::nav(world_).set_mesh(open_floor()); }
    void seconds(float s) {
        // Whole frames only: seconds(0.5f) is 30 steps, and a fraction of a frame is dropped.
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
    // The target borrows the object's own height, so only the distance across the floor counts.
    // The way is about 14.1 units, walked in the five seconds it was not stopped.
    EXPECT_LT(glm::distance(o.transform().position(), Vec3(10.f, o.transform().position().y, -10.f)), 0.6f);
}

TEST_F(NavAgentTest, CodeMovesSlideAlongWallsAndStayOnTheMesh) {
    auto& o = world_.create_object("human");
    o.transform().set_position({0.f, 0.f, 5.f});
    auto& agent = o.add<NavAgent>();
    agent.set_obstacle_avoidance(Avoidance::none);
    // Unhindered, 120 moves would reach x = 6 and z = 5 + 12 = 17, well past the wall. The limits
    // below ask that z is held back while most of x survives.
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
    ASSERT_EQ(engine::nav(world_).crowd()->agent_count(), 1);
    o.set_active(false);
    seconds(0.1f);
    // Being inactive takes the agent out of the crowd itself. The destination is not set again
    // after this, so arriving below shows that it was kept.
    EXPECT_EQ(engine::nav(world_).crowd()->agent_count(), 0);
    o.set_active(true);
    seconds(6.f);
    EXPECT_EQ(engine::nav(world_).crowd()->agent_count(), 1);
    EXPECT_LT(glm::distance(o.transform().position(), Vec3(-12.f, o.transform().position().y, -12.f)), 0.6f);
}

}  // namespace

// A crowd that steps every other frame: objects still move every frame, without jumps, arrive about
// when they would have, and code moves still stop at walls.
TEST(NavCrowdSchedule, ObjectsMoveEveryFrameWhateverTheCrowdsStepRate) {
    constexpr float kDt = 1.f / 60.f;
    // Indexed by every - 1; -1 means not arrived yet, which also keeps the loop below running.
    int arrived_at[2] = {-1, -1};
    for (int every : {1, 2}) {
        World world;
        CrowdOptions options;
        options.frames_per_step = every;
        engine::nav(world).set_mesh(open_floor(), options);
        auto& o = world.create_object("runner");
        auto& agent = o.add<NavAgent>();
        agent.set_destination({10.f, 0.f, -10.f});
        Vec3 last = o.transform().position();
        for (int frame = 1; frame <= 360 && arrived_at[every - 1] < 0; ++frame) {
            world.step(kDt);
            const Vec3 at = o.transform().position();
            const float step = glm::distance(at, last);
            // The first ten frames are left out, as the runner is still getting under way.
            if (frame > 10) {
                EXPECT_GT(step, 0.f) << "stood still in frame " << frame << " (one step every " << every << ")";
                // An object moved only on crowd steps would cover two frames' distance at once,
                // over the 1.5 allowed here, and none in between, which the check above catches.
                EXPECT_LT(step, agent.params.speed * kDt * 1.5f) << "jumped in frame " << frame;
            }
            last = at;
            if (glm::distance(Vec3(at.x, 0.f, at.z), Vec3(10.f, 0.f, -10.f)) < 0.6f) arrived_at[every - 1] = frame;
        }
        EXPECT_GT(arrived_at[every - 1], 0) << "never arrived, one step every " << every;

        auto& human = world.create_object("human");
        human.transform().set_position({0.f, 0.f, 5.f});
        human.add<NavAgent>().set_obstacle_avoidance(Avoidance::none);
        for (int i = 0; i < 120; ++i) {
            human.transform().translate_world(Vec3(0.05f, 0.f, 0.1f));
            world.step(kDt);
        }
        EXPECT_LT(human.transform().position().z, 10.f - 0.5f) << "one step every " << every;
    }
    // Six frames is a tenth of a second.
    EXPECT_NEAR(arrived_at[1], arrived_at[0], 6);
}

// A runner stopped on a frame between two crowd steps stays where it glided to, and on the step
// frames after: "it keeps its destination but no longer moves".
TEST(NavCrowdSchedule, AnAgentStoppedBetweenStepsStaysWhereItGlidedTo) {
    constexpr float kDt = 1.f / 60.f;
    for (int stop_on : {0, 1}) {   // a frame right after a step, and a step frame
        World world;
        CrowdOptions options;
        options.frames_per_step = 2;
        engine::nav(world).set_mesh(open_floor(), options);
        auto& o = world.create_object("runner");
        auto& agent = o.add<NavAgent>();
        agent.set_destination({10.f, 0.f, -10.f});
        // With a crowd step every second frame, 40 and 41 frames stop the runner at the two
        // different points of the cycle.
        for (int frame = 1; frame <= 40 + stop_on; ++frame) world.step(kDt);
        agent.set_is_stopped(true);
        const Vec3 held = o.transform().position();
        for (int frame = 1; frame <= 6; ++frame) {
            world.step(kDt);
            // Exact equality on purpose: six frames span three crowd steps, and none may nudge the
            // object, not even back to where the crowd has its agent.
            EXPECT_EQ(o.transform().position(), held) << "moved " << frame << " frames after the stop";
        }
        agent.set_is_stopped(false);
        for (int frame = 1; frame <= 240; ++frame) world.step(kDt);
        EXPECT_LT(glm::distance(o.transform().position(), Vec3(10.f, o.transform().position().y, -10.f)), 0.6f)
            << "walks on once let go";
    }
}
