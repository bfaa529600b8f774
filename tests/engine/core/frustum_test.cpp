#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/frustum.h"

using namespace engine;

namespace {

struct Case {
    const char* what;
    Vec3 centre;
    float radius;
    bool seen;
};

// Eye at the origin looking along +z, 90 degrees high, twice as wide as high, near 1, far 100: the
// side planes are x = +-2z and y = +-z.
TEST(Frustum, SpheresInsideOutsideAndAcrossEachPlane) {
    const glm::mat4 view = glm::lookAtLH(Vec3(0.f), kForward, kUp);
    const Frustum f(glm::perspectiveLH_NO(glm::radians(90.f), 2.f, 1.f, 100.f) * view);
    const Case cases[] = {
        {"ahead", {0.f, 0.f, 10.f}, 1.f, true},
        {"behind the eye", {0.f, 0.f, -5.f}, 1.f, false},
        {"across the near plane", {0.f, 0.f, 0.5f}, 1.f, true},
        {"between the eye and the near plane", {0.f, 0.f, 0.f}, 0.9f, false},
        {"across the far plane", {0.f, 0.f, 105.f}, 10.f, true},
        {"past the far plane", {0.f, 0.f, 120.f}, 10.f, false},
        // 0.22 from the plane x = 2z (5 / sqrt(5) = 2.24 for the one outside)
        {"across the right plane", {20.5f, 0.f, 10.f}, 1.f, true},
        {"right of the view", {25.f, 0.f, 10.f}, 1.f, false},
        {"left of the view", {-25.f, 0.f, 10.f}, 1.f, false},
        {"a big one whose edge reaches in", {-25.f, 0.f, 10.f}, 2.5f, true},
        {"across the top plane", {0.f, 10.5f, 10.f}, 1.f, true},
        {"above the view", {0.f, 12.f, 10.f}, 1.f, false},
        {"below the view", {0.f, -12.f, 10.f}, 1.f, false},
        {"a point inside", {0.f, 5.f, 50.f}, 0.f, true},
        {"a point just outside", {0.f, 50.5f, 50.f}, 0.f, false},
    };
    for (const Case& c : cases) EXPECT_EQ(f.may_see(c.centre, c.radius), c.seen) << c.what;
}

// A match's follow view: above and behind the runner, looking down at it.
TEST(Frustum, ATiltedViewSeesItsTargetAndNotWhatIsBehindOrAside) {
    const glm::mat4 view = glm::lookAtLH(Vec3(0.f, 12.5f, -5.f), Vec3(0.f), kForward);
    const Frustum f(glm::perspectiveLH_NO(glm::radians(55.f), 16.f / 9.f, 0.3f, 1000.f) * view);
    const Case cases[] = {
        {"the target", {0.f, 0.f, 0.f}, 0.5f, true},
        {"under the eye", {0.f, 0.f, -5.f}, 0.5f, true},
        {"far behind the runner", {0.f, 0.f, -20.f}, 1.f, false},
        {"far to the side", {40.f, 0.f, 0.f}, 1.f, false},
        {"above the eye", {0.f, 20.f, -5.f}, 1.f, false},
        {"ahead near the top edge", {0.f, 0.f, 8.f}, 0.5f, true},
        {"ahead past the top edge", {0.f, 0.f, 30.f}, 1.f, false},
    };
    for (const Case& c : cases) EXPECT_EQ(f.may_see(c.centre, c.radius), c.seen) << c.what;
}

}  // namespace
