#include <gtest/gtest.h>

#include "engine/core/renderer.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

TEST(MeshRenderer, OwnMaterialIsACopyAndTheTintColoursWhatIsDrawn) {
    World w;
    auto shared = std::make_shared<Material>();
    shared->color = {1.f, 0.5f, 0.5f, 1.f};
    auto& a = w.create_object("a").add<MeshRenderer>();
    auto& b = w.create_object("b").add<MeshRenderer>();
    a.shared_material = b.shared_material = shared;
    EXPECT_EQ(a.draw_color(), shared->color);
    a.material().set_color("_TintColor", {0.f, 1.f, 1.f, 0.5f});
    EXPECT_EQ(a.draw_color(), Color(0.f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(b.draw_color(), shared->color) << "the tint went to a's own copy only";
}

}  // namespace
