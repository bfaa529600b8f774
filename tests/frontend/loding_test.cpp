// The loading screen: which scene a target names, the bar that grows one step a frame, the hold at
// 0.9, and the way to the menu when the target cannot be loaded.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "content/scene_hud.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/ui/ui_actions.h"
#include "frontend/Loding.h"
#include "frontend_test_support.h"

namespace frontend_test {
namespace {

// A null expectation marks a target that must turn into a random arena. An existing arena name
// such as MAP_2 is redrawn too, so it may come back as MAP_4. The match is case-sensitive: map and
// Map_1 pass through unchanged, as does the empty target.
TEST(LodingTarget, MapAnywhereInTheTargetMeansARandomArenaAnythingElseStays) {
    engine::Random::seed(11);
    const std::pair<const char*, const char*> cases[] = {
        {"MAP", nullptr}, {"MAP_2", nullptr}, {"MAP_9", nullptr}, {"xMAPx", nullptr}, {"Main", "Main"},
        {"MAIN", "MAIN"}, {"Store", "Store"}, {"map", "map"},     {"Map_1", "Map_1"}, {"", ""},
    };
    // Twenty draws per target, since a single draw could hit an accepted result by chance.
    for (const auto& [sc, expected] : cases)
        for (int visit = 0; visit < 20; ++visit) {
            const std::string target = loding_target(sc);
            if (expected) {
                EXPECT_EQ(target, expected) << sc;
            } else {
                EXPECT_TRUE(target == "MAP_1" || target == "MAP_2" || target == "MAP_3" || target == "MAP_4")
                    << sc << " -> " << target;
            }
        }
}

TEST(LodingTarget, TheFourArenasComeUpAboutEquallyOften) {
    engine::Random::seed(5);
    std::map<std::string, int> count;
    for (int i = 0; i < 4000; ++i) ++count[loding_target("MAP")];
    // Checked before the lookups below, because operator[] would add a missing arena with a count
    // of 0.
    ASSERT_EQ(count.size(), 4u);
    for (int n = 1; n <= 4; ++n) {
        const int c = count["MAP_" + std::to_string(n)];
        // An even split gives 4000 / 4 = 1000 each, with a standard deviation near 27. The bounds
        // of 150 either way leave over five deviations, and the fixed seed keeps the draws
        // repeatable.
        EXPECT_GT(c, 850) << n;
        EXPECT_LT(c, 1150) << n;
    }
}

// A scene whose background preparation the test holds and lets go.
struct Gate {
    std::atomic<float> start_progress{0.f};
    // Null until the preparation has started. It points at the counter passed to the preparation,
    // so use it only while that call is still held by release.
    std::atomic<std::atomic<float>*> progress{nullptr};
    std::atomic<bool> release{false};
};

class Loading : public FrontEnd {
protected:
    // Shared with the preparation lambda, because this member is destroyed before the world in the
    // base class, while a worker may still be reading it.
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();

    void SetUp() override {
        FrontEnd::SetUp();
        engine::scenes(world).set_threaded(false);   // the tests of the bar prepare on a worker
        auto g = gate;
        engine::scenes(world).register_scene(
            "Held", engine::SceneDef{[g](std::atomic<float>& progress) -> engine::Result<engine::ScenePayload> {
                                         // Written before the pointer is published, so a value the
                                         // test stores after wait_for_preparation() cannot be
                                         // overwritten by this one.
                                         progress = g->start_progress.load();
                                         g->progress = &progress;
                                         while (!g->release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                         return engine::Result<engine::ScenePayload>::ok(std::make_shared<int>(1));
                                     },
                                     [](engine::World& w, engine::Scene&, const engine::ScenePayload&) {
                                         w.create_object("Held object");
                                     }});
        // Preparation fails at once, so there is no function to build the scene.
        engine::scenes(world).register_scene(
            "Broken", engine::SceneDef{[](std::atomic<float>&) {
                                           return engine::Result<engine::ScenePayload>::fail(
                                               "arena file Broken.json: no ground");
                                       },
                                       nullptr});
    }
    // Also frees the worker when a failed ASSERT ends a test before it sets release.
    void TearDown() override {
        gate->release = true;   // the world waits for the preparation when it goes
        FrontEnd::TearDown();
    }

    // SC is set before the load because the loading screen takes its target from there.
    // apply_pending() switches scenes without running a frame, so the step counts in the tests
    // start from zero.
    void enter(const std::string& sc) {
        Loding::SC = sc;
        ASSERT_TRUE(engine::scenes(world).load("Loding"));
        engine::scenes(world).apply_pending();
    }
    engine::Vec3 bar() { return world.find(content::hud_names::kBar)->transform().local_scale(); }
    void wait_for_preparation() {
        while (!gate->progress) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Frames until the scene is loaded; false if it never comes.
    bool run_until(const std::string& scene) {
        // The pauses add up to at least 2000 * 0.2 ms = 0.4 s, which gives a worker time to
        // finish. The scene must be the only one loaded, so an arena together with its HUD does
        // not match.
        for (int i = 0; i < 2000; ++i) {
            if (loaded() == std::vector<std::string>{scene}) return true;
            step();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }
};

TEST_F(Loading, TheBarGrowsAFixedStepEveryFrameUntilTheLoadHoldsAtPointNine) {
    // Must come before enter(): prepared on the calling thread, Held would block it and release
    // could never be set.
    engine::scenes(world).set_threaded(true);
    enter("Held");
    step(2);   // the creation step, then the load begins a frame later
    EXPECT_EQ(bar(), (engine::Vec3{0.f, 0.2f, 1.f})) << "the scene's own scale until the first growth";
    float xs = 0.f;
    for (int k = 1; k <= 10; ++k) {
        step();
        // Summed in floats one step at a time, as exact equality needs the same rounding as the
        // bar's own growth. The total after ten steps is only near 3.
        xs += 0.3f;
        ASSERT_EQ(bar(), (engine::Vec3{xs, 0.2f, 1.f})) << "growth step " << k;
    }
    EXPECT_NEAR(bar().x, 3.f, 1e-5f);
    wait_for_preparation();
    gate->progress.load()->store(1.f);   // the load now reports 0.9 and holds there
    step();
    xs += 0.3f;
    EXPECT_EQ(bar(), (engine::Vec3{xs, 0.2f, 1.f})) << "the step that allows activation still grows the bar";
    step(5);
    EXPECT_EQ(bar().x, xs) << "the routine has stopped";
    EXPECT_EQ(loaded(), std::vector<std::string>{"Loding"}) << "held at 0.9 until the preparation ends";
    gate->release = true;
    EXPECT_TRUE(run_until("Held"));
    EXPECT_TRUE(world.find("Held object"));
}

TEST_F(Loading, ALoadAtPointNineOnTheFirstCheckGrowsTheBarOnceAndActivates) {
    engine::scenes(world).set_threaded(true);
    // Set before enter(), since the preparation reads it once at its start.
    gate->start_progress = 1.f;
    enter("Held");
    step(2);
    wait_for_preparation();
    // Three frames but one growth: the first check already finds 0.9, so the bar stops at 0.3
    // instead of reaching 0.9.
    step(3);
    EXPECT_EQ(bar(), (engine::Vec3{0.3f, 0.2f, 1.f}));
    gate->release = true;
    EXPECT_TRUE(run_until("Held"));
}

TEST_F(Loading, TheMenuIsLoadedByEitherNameAndAnArenaGetsItsHud) {
    enter("MAIN");
    EXPECT_TRUE(run_until("Main"));
    EXPECT_EQ(Loding::SC, "MAIN") << "the target stays for the next caller to overwrite";

    enter("MAP");
    for (int i = 0; i < 5; ++i) step();
    const std::vector<std::string> scenes = loaded();
    ASSERT_EQ(scenes.size(), 2u);
    // The arena is drawn at random, so only the prefix is fixed. The arena comes first in the list
    // and the HUD second.
    EXPECT_EQ(scenes[0].substr(0, 4), "MAP_");
    EXPECT_EQ(scenes[1], "GAME_MENU");

    // Leaving the match through the HUD's exit button goes back through the loading screen.
    ASSERT_TRUE(engine::press_button(world, content::hud_names::kMenuBtn));
    ASSERT_TRUE(engine::press_button(world, content::hud_names::kExitBtn));
    EXPECT_EQ(loaded(), std::vector<std::string>{"Loding"});
    EXPECT_TRUE(run_until("Main"));
    EXPECT_TRUE(GAME_SUPER::Get_List().empty());
}

TEST_F(Loading, AnUnknownTargetIsLoggedAndGoesToTheMenu) {
    // Created before enter() so that it catches messages from the very first frame.
    engine::LogCapture log;
    enter("Nowhere");
    EXPECT_TRUE(run_until("Main"));
    EXPECT_TRUE(log.contains("scene not found: \"Nowhere\""));
    EXPECT_TRUE(log.contains("Loding: no scene \"Nowhere\" to load, going to the menu"));
}

TEST_F(Loading, ATargetThatFailsToPrepareGoesBackToTheMenuThroughLoding) {
    engine::LogCapture log;
    enter("Broken");
    step(2);
    EXPECT_EQ(loaded(), std::vector<std::string>{"Loding"});
    // The failed load has replaced the target, so the next pass through the loading screen heads
    // for the menu instead of trying Broken again.
    EXPECT_EQ(Loding::SC, "Main");
    EXPECT_TRUE(log.contains("cannot load scene Broken: arena file Broken.json: no ground"));
    EXPECT_TRUE(log.contains("back to the menu: Broken did not load"));
    EXPECT_TRUE(run_until("Main"));
}

}  // namespace
}  // namespace frontend_test
