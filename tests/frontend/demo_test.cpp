// The trail demo: pieces dropped every 0.1 s that live 2 s, and flight while the pointer is held.
#include <gtest/gtest.h>

#include <cmath>

#include "content/scene_demo.h"
#include "engine/input/input.h"
#include "frontend/Game.h"
#include "frontend_test_support.h"

namespace {

using frontend_test::FrontEnd;
using engine::Vec2;
using engine::Vec3;

class Demo : public FrontEnd {
protected:
    void SetUp() override {
        FrontEnd::SetUp();
        ASSERT_TRUE(engine::scenes(world).load(content::demo_names::kScene));
        world.step(dt);   // the scene switches at the end of this frame
    }
    engine::Object& flyer() { return *world.find(content::demo_names::kFlyer); }
    std::vector<engine::Object*> pieces() {
        std::vector<engine::Object*> out;
        for (engine::Object* o : world.all_objects())
            if (o->name == "Tail" && !o->destroyed()) out.push_back(o);
        return out;
    }
    void frame() { world.step(dt); }
    float dt = 1.f / 60.f;
};

float yaw_degrees(const engine::Object& o) {
    const Vec3 f = o.transform().forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

TEST_F(Demo, WithoutInputPiecesPileUpEveryTenthOfASecondAndLiveTwoSeconds) {
    const Vec3 home = flyer().transform().position();
    // The first piece comes 0.1 s after creation, not at once (6 frames of 1/60 s = 0.1 s).
    for (int f = 0; f < 5; ++f) {
        frame();
        EXPECT_TRUE(pieces().empty()) << "frame " << f;
    }
    int frames = 5;
    while (pieces().empty() && frames < 20) {
        frame();
        ++frames;
    }
    EXPECT_NEAR(frames * dt, 0.1f, 1.5f * dt);
    ASSERT_EQ(pieces().size(), 1u);
    engine::Object& first = *pieces().front();
    EXPECT_EQ(first.transform().local_scale(), Vec3(20.f));
    EXPECT_NEAR(glm::distance(first.transform().position(), home), 0.f, 1e-4f);
    EXPECT_NEAR(glm::dot(first.transform().rotation(), flyer().transform().rotation()), 1.f, 1e-5f);

    // After the first lifetime has run out, about twenty are alive at any moment.
    const engine::ObjectRef first_ref = first.ref();
    for (int f = 0; f < 150; ++f) frame();
    EXPECT_FALSE(first_ref.get()) << "destroyed two seconds after it was made";
    for (int f = 0; f < 60; ++f) {
        frame();
        EXPECT_GE(pieces().size(), 19u);
        EXPECT_LE(pieces().size(), 21u);
    }
    for (engine::Object* p : pieces()) EXPECT_NEAR(glm::distance(p->transform().position(), home), 0.f, 1e-4f);
}

TEST_F(Demo, HoldingWithoutMovingFliesStraightAtFiveHundredUnitsPerSecond) {
    const Vec3 start = flyer().transform().position();
    const Vec3 forward = flyer().transform().forward();
    engine::input(world).pointer_down({640.f, 360.f});
    for (int f = 0; f < 60; ++f) frame();
    EXPECT_NEAR(glm::distance(flyer().transform().position(), start + forward * 500.f), 0.f, 0.05f);
    EXPECT_FLOAT_EQ(flyer().get<Game>()->rotX, 0.f);

    // Pieces along the path, about 50 units apart.
    std::vector<engine::Object*> ps = pieces();
    ASSERT_GE(ps.size(), 8u);
    for (std::size_t i = 1; i < ps.size(); ++i)
        EXPECT_NEAR(glm::distance(ps[i]->transform().position(), ps[i - 1]->transform().position()), 50.f, 500.f * dt + 0.01f);

    // Released: the flyer stops where it is and pieces pile up there.
    engine::input(world).pointer_up({640.f, 360.f});
    frame();
    const Vec3 parked = flyer().transform().position();
    for (int f = 0; f < 30; ++f) frame();
    EXPECT_EQ(flyer().transform().position(), parked);
    EXPECT_NEAR(glm::distance(pieces().back()->transform().position(), parked), 0.f, 1e-3f);
}

TEST_F(Demo, TurnFollowsThePointerAndScalesWithAxisAndFrameTime) {
    struct Case {
        float dt;
        float pixels_per_frame;   // "Mouse X" is 0.1 per pixel
    };
    for (const Case c : {Case{1.f / 60.f, 10.f}, Case{1.f / 60.f, 20.f}, Case{1.f / 30.f, 10.f}, Case{1.f / 60.f, -10.f}}) {
        SCOPED_TRACE(testing::Message() << "dt " << c.dt << " px " << c.pixels_per_frame);
        dt = c.dt;
        Vec2 at{640.f, 360.f};
        engine::input(world).pointer_down(at);
        frame();
        const float before = yaw_degrees(flyer());
        const float expected = c.pixels_per_frame * 0.1f * c.dt * 130.f;
        for (int f = 0; f < 10; ++f) {
            at.x += c.pixels_per_frame;
            engine::input(world).pointer_move(at);
            frame();
            EXPECT_NEAR(flyer().get<Game>()->rotX, expected, 1e-4f);
        }
        // Right turns clockwise seen from above (the heading grows towards +x), left the other way.
        EXPECT_NEAR(std::remainder(yaw_degrees(flyer()) - before, 360.f), 10.f * expected, 1e-2f);
        engine::input(world).pointer_up(at);
        frame();
    }
}

}  // namespace
