#include <gtest/gtest.h>

#include "engine/core/world.h"

using namespace engine;

namespace {

void expect_near(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(Transform, ParentingKeepsOrResetsTheWorldPlacement) {
    World world;
    auto& parent = world.create_object("p");
    parent.transform().set_position({10.f, 0.f, 0.f});
    parent.transform().set_rotation(euler_degrees(0.f, 90.f, 0.f));
    parent.transform().set_local_scale(Vec3(2.f));

    auto& kept = world.create_object("kept");
    kept.transform().set_position({1.f, 2.f, 3.f});
    kept.set_parent(&parent, true);
    expect_near(kept.transform().position(), {1.f, 2.f, 3.f});
    expect_near(kept.transform().lossy_scale(), Vec3(1.f));

    auto& local = world.create_object("local");
    local.transform().set_position({1.f, 0.f, 0.f});
    local.set_parent(&parent, false);
    // Local (1,0,0) scaled by 2 and turned 90 degrees about y lands at -z... of the parent.
    expect_near(local.transform().position(), {10.f, 0.f, -2.f});
}

TEST(Transform, RotateTranslateAndLookAtUseTheOwnFrame) {
    World world;
    auto& o = world.create_object("o");
    o.transform().rotate({0.f, 90.f, 0.f});
    expect_near(o.transform().forward(), {1.f, 0.f, 0.f});
    o.transform().translate({0.f, 0.f, 2.f});
    expect_near(o.transform().position(), {2.f, 0.f, 0.f});
    o.transform().look_at({2.f, 0.f, -5.f});
    expect_near(o.transform().forward(), {0.f, 0.f, -1.f});
    o.transform().look_at({2.f, 0.f, -5.f});  // idempotent
    expect_near(o.transform().forward(), {0.f, 0.f, -1.f});
}

}  // namespace
