#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/input/input.h"

using namespace engine;

namespace {

// Reads the pointer the way game code does, once per frame.
class PointerProbe : public Component {
public:
    std::vector<std::string> seen;
    void update() override {
        const Input& in = engine::input(world());
        std::string s = in.went_down() ? "down" : in.held() ? "held" : in.went_up() ? "up" : "none";
        seen.push_back(s + ":" + std::to_string(int(in.axis("Mouse X") * 10.f)));
    }
    const char* type_name() const override { return "PointerProbe"; }
};

TEST(Input, ScriptedPointerIsSeenFrameByFrame) {
    World w;
    auto& probe = w.create_object("probe").add<PointerProbe>();
    w.step(1.f / 60.f);
    probe.seen.clear();
    engine::input(w).pointer_down({100.f, 100.f});
    w.step(1.f / 60.f);
    engine::input(w).pointer_move({130.f, 90.f});
    w.step(1.f / 60.f);
    w.step(1.f / 60.f);
    engine::input(w).pointer_up({120.f, 90.f});
    w.step(1.f / 60.f);
    w.step(1.f / 60.f);
    // "Mouse X" is the horizontal motion of the frame: +30 px, then -10 px, at 0.1 per pixel.
    EXPECT_EQ(probe.seen, (std::vector<std::string>{"down:0", "held:30", "held:0", "up:-10", "none:0"}));
}

}  // namespace
