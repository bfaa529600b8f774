// The whole order of a frame, pinned across two frames: the creation step, the fixed step with its
// overlap events, update(), every named phase, a routine resuming after its wait, a timed
// destruction with its on_destroy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

using namespace engine;

namespace {

std::vector<std::string> trace;

class Lifecycle : public Component {
public:
    Routine wait_then_note() {
        co_await wait_seconds(0.01f);
        trace.push_back("routine resumed");
    }
    void start() override {
        trace.push_back("start");
        start_routine(wait_then_note());
    }
    void update() override { trace.push_back("update"); }
    void on_trigger_enter(Collider& other) override { trace.push_back("enter " + other.object().name); }
    void on_trigger_stay(Collider& other) override { trace.push_back("stay " + other.object().name); }
    void on_destroy() override { trace.push_back("on_destroy"); }
    const char* type_name() const override { return "Lifecycle"; }
};

TEST(Lifecycle, TwoFramesRunInTheWrittenOrder) {
    trace.clear();
    World world;
    Object& self = world.create_object("self");
    self.add<Lifecycle>();
    Collider::sphere(self, 1.f, 0);
    Collider::sphere(world.create_object("other"), 1.f, 0);
    world.destroy(self, 0.03f);
    const std::pair<Phase, const char*> phases[] = {{Phase::FixedStep, "fixed step"},
                                                    {Phase::Navigation, "navigation"},
                                                    {Phase::UiDispatch, "ui dispatch"},
                                                    {Phase::SceneSwitch, "scene switch"},
                                                    {Phase::FrameEnd, "frame end"}};
    for (const auto& [phase, name] : phases)
        world.add_to_phase(phase, [name = std::string(name)](float) { trace.push_back(name); });

    trace.push_back("-- frame 1");
    world.step(Time::fixed_dt);   // one fixed step a frame
    trace.push_back("-- frame 2");
    world.step(Time::fixed_dt);

    const std::vector<std::string> expected = {
        "-- frame 1", "start", "enter other", "fixed step", "update", "navigation", "ui dispatch",
        "scene switch", "frame end",
        "-- frame 2", "stay other", "fixed step", "update", "navigation", "ui dispatch", "routine resumed",
        "on_destroy", "scene switch", "frame end"};
    EXPECT_EQ(trace, expected);
}

// A step taken out of its phase (here by a step of the same phase, while it runs) is not run again;
// the others keep their order.
TEST(Lifecycle, AStepRemovedFromItsPhaseRunsNoMore) {
    trace.clear();
    World world;
    PhaseStepId second;
    world.add_to_phase(Phase::Navigation, [&](float) {
        trace.push_back("first");
        if (world.time().frame == 2) world.remove_from_phase(second);
    });
    second = world.add_to_phase(Phase::Navigation, [](float) { trace.push_back("second"); });
    world.add_to_phase(Phase::Navigation, [](float) { trace.push_back("third"); });
    for (int i = 0; i < 3; ++i) world.step(1.f / 60.f);
    const std::vector<std::string> expected = {"first", "second", "third", "first", "third", "first", "third"};
    EXPECT_EQ(trace, expected);
}

// Within a phase, steps run by the order they declared, whenever they were added; steps of one
// order run as they were added, one added later of a lower order runs ahead of them.
TEST(Lifecycle, StepsOfAPhaseRunByTheirDeclaredOrder) {
    trace.clear();
    World world;
    const std::pair<int, const char*> steps[] = {{0, "a0"}, {5, "b5"}, {0, "c0"}, {-1, "d-1"}, {5, "e5"}};
    for (const auto& [order, name] : steps)
        world.add_to_phase(Phase::UiDispatch, [name = std::string(name)](float) { trace.push_back(name); }, order);
    world.step(1.f / 60.f);
    world.add_to_phase(Phase::UiDispatch, [](float) { trace.push_back("late-2"); }, -2);
    world.step(1.f / 60.f);
    const std::vector<std::string> expected = {"d-1", "a0", "c0", "b5", "e5", "late-2", "d-1", "a0", "c0", "b5", "e5"};
    EXPECT_EQ(trace, expected);
}

}  // namespace
