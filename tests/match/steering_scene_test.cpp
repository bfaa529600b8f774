// Touch steering of the human leader in a real arena, driven through the pointer as a finger.
// The human starts near the arena's north wall with open ground to the east and the south.
#include "engine/input/input.h"
#include "match/Player_Control.h"
#include "match_scene.h"

namespace match_test {
namespace {

using engine::Vec2;
using engine::Vec3;

const Vec2 kPress{640.f, 360.f};

class Steering : public ArenaMatch {
protected:
    void SetUp() override { start(); }

    engine::Input& pointer() { return engine::input(world()); }
    Player_Control& control() { return *human().object().get<Player_Control>(); }
    Vec3 heading() { return control().A->transform().forward(); }
    Vec3 where() { return human().transform().position(); }

    // Finger down at the press point for one frame, then dragged by `by` pixels for one frame.
    void drag(Vec2 by) {
        pointer().pointer_down(kPress);
        step();
        pointer().pointer_move(kPress + by);
        step();
    }
    void lift() {
        pointer().pointer_up(pointer().position());
        step();
    }
};

void expect_along(Vec3 actual, Vec3 expected, float length, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x * length, tolerance);
    EXPECT_NEAR(actual.z, expected.z * length, tolerance);
}

TEST_F(Steering, DragUpHeadsAlongPlusZDragRightAlongPlusX) {
    struct Case {
        const char* name;
        Vec2 drag;        // pixels, y up
        Vec3 direction;   // on the ground
    };
    const Case cases[] = {
        {"up", {0.f, 120.f}, {0.f, 0.f, 1.f}},
        {"right", {90.f, 0.f}, {1.f, 0.f, 0.f}},
        {"down", {0.f, -40.f}, {0.f, 0.f, -1.f}},
        {"right and down, longer", {300.f, -300.f}, {0.70710678f, 0.f, -0.70710678f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        const Vec3 before = heading();
        pointer().pointer_down(kPress);
        step();
        EXPECT_EQ(heading(), before) << "no drag yet in the press frame";
        EXPECT_TRUE(human().m_waygo->active_self());
        pointer().pointer_move(kPress + c.drag);
        step();
        expect_along(heading(), c.direction, 1.f, 1e-4f);
        EXPECT_NEAR(heading().y, 0.f, 1e-5f);

        const Vec3 from = where();
        run_for(0.5f);
        expect_along(where() - from, c.direction, Player_Control::kSpeed * 0.5f, 0.01f);
        lift();
        EXPECT_FALSE(human().m_waygo->active_self());
    }
}

TEST_F(Steering, RunsFiveUnitsASecondWhateverTheFrameRate) {
    for (float fps : {30.f, 120.f}) {
        SCOPED_TRACE(fps);
        start("MAP_1", kSeed, 1.f / fps);
        drag({100.f, 0.f});
        lift();  // the heading stays, the runner keeps running
        const Vec3 from = where();
        step(int(fps));
        expect_along(where() - from, {1.f, 0.f, 0.f}, 5.f, 0.01f);
    }
}

TEST_F(Steering, WithoutLetGoItStandsButStillTurnsAndShowsTheMarker) {
    drag({100.f, 0.f});
    lift();
    control().Let_go = false;
    const Vec3 from = where();
    drag({0.f, -100.f});
    expect_along(heading(), {0.f, 0.f, -1.f}, 1.f, 1e-4f);
    EXPECT_TRUE(human().m_waygo->active_self());
    step(30);
    lift();
    EXPECT_FALSE(human().m_waygo->active_self());
    step(30);
    EXPECT_LT(flat_distance(where(), from), 1e-4f);
}

TEST_F(Steering, AFingerRestingOnThePressPointKeepsTheHeading) {
    drag({100.f, 0.f});
    lift();
    pointer().pointer_down(kPress + Vec2(-200.f, 50.f));
    const Vec3 from = where();
    step(30);
    expect_along(heading(), {1.f, 0.f, 0.f}, 1.f, 1e-4f);
    expect_along(where() - from, {1.f, 0.f, 0.f}, 2.5f, 0.01f);
    EXPECT_EQ(control().V4, Vec3(0.f));
}

}  // namespace
}  // namespace match_test
