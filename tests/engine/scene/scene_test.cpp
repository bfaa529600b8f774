// Scenes by name: single, additive and background loads.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"

using namespace engine;

namespace {

// Registers a scene with no prepare step whose builder makes one object, named after the scene
// with " object" appended, for the tests to find. The name is captured by value because the
// builder runs later, during a step, when the caller's string may be gone.
void register_simple(World& w, const std::string& name) {
    engine::scenes(w).register_scene(name, SceneDef{nullptr, [name](World& world, Scene&, const ScenePayload&) {
                                                 world.create_object(name + " object");
                                             }});
}

std::vector<std::string> loaded(const World& w) {
    std::vector<std::string> names;
    for (const auto& s : w.loaded_scenes()) names.push_back(s->name());
    return names;
}

TEST(Scenes, SingleReplacesEverythingAdditiveStacksAtTheEndOfTheFrame) {
    World w;
    register_simple(w, "A");
    register_simple(w, "B");
    register_simple(w, "HUD");
    ASSERT_TRUE(engine::scenes(w).load("A"));
    EXPECT_TRUE(loaded(w).empty()) << "nothing switches before the frame ends";
    w.step(1.f / 60.f);
    engine::scenes(w).load("HUD", LoadMode::Additive);
    w.step(1.f / 60.f);
    EXPECT_EQ(loaded(w), (std::vector<std::string>{"A", "HUD"}));
    EXPECT_EQ(w.active_scene()->name(), "A");
    // Taken before the switch: the reference can be asked after its object is destroyed and then
    // gives null, while a plain pointer would dangle.
    const ObjectRef a_obj = w.find("A object")->ref();
    engine::scenes(w).load("B");
    w.step(1.f / 60.f);
    EXPECT_EQ(loaded(w), (std::vector<std::string>{"B"}));
    EXPECT_FALSE(a_obj.get());
    EXPECT_TRUE(w.find("B object"));
}

// A new scene is not drawn before the creation steps of the frame after it came ran, so what they
// set up is never seen half done: a load (taking effect at the end of a frame) and a scene made by
// hand alike.
TEST(Scenes, ANewSceneHoldsDrawingUntilTheNextFramesCreationSteps) {
    for (const bool by_load : {true, false}) {
        World w;
        register_simple(w, "A");
        if (by_load) {
            ASSERT_TRUE(engine::scenes(w).load("A"));
            w.step(1.f / 60.f);   // the load takes effect at this frame's end
        } else {
            // No step has run yet here, whereas the load above needed one to come in; both are
            // held from the moment the scene exists until the next step.
            w.create_scene("A");
        }
        EXPECT_TRUE(w.drawing_held()) << (by_load ? "loaded" : "made by hand");
        w.step(1.f / 60.f);
        EXPECT_FALSE(w.drawing_held()) << (by_load ? "loaded" : "made by hand");
    }
}

TEST(Scenes, UnknownNameIsLoggedAndSwitchesNothing) {
    World w;
    register_simple(w, "A");
    engine::scenes(w).load("A");
    w.step(1.f / 60.f);
    LogCapture log;
    EXPECT_FALSE(engine::scenes(w).load("Nowhere"));
    EXPECT_EQ(engine::scenes(w).load_async("Nowhere"), nullptr);
    // A step after the refused calls, so a switch queued by mistake would come in and show in the
    // list.
    w.step(1.f / 60.f);
    EXPECT_EQ(loaded(w), (std::vector<std::string>{"A"}));
    EXPECT_TRUE(log.contains("scene not found: \"Nowhere\""));
}

TEST(Scenes, AliasReachesTheSameScene) {
    World w;
    register_simple(w, "Main");
    engine::scenes(w).register_alias("MAIN", "Main");
    ASSERT_TRUE(engine::scenes(w).load("MAIN"));
    w.step(1.f / 60.f);
    // The list shows the registered name, not the alias that was asked for.
    EXPECT_EQ(loaded(w), (std::vector<std::string>{"Main"}));
}

// The background load stops at 0.9 while activation is held back and completes once allowed.
void check_background_load(bool threaded) {
    World w;
    engine::scenes(w).set_threaded(threaded);
    register_simple(w, "Loding");
    // Starts true on the game thread: the prepare step runs there itself and would spin forever
    // waiting for a flag that the same thread sets later.
    std::atomic<bool> release{!threaded};
    engine::scenes(w).register_scene(
        "Arena", SceneDef{[&release](std::atomic<float>& progress) -> Result<ScenePayload> {
                              progress = 0.5f;
                              while (!release) std::this_thread::yield();
                              progress = 1.f;
                              // The payload's type is erased; the builder below casts it back to
                              // int without a check, so the two types must agree. The 42 ends up
                              // in the object's name as "arena 42", which proves that the result
                              // reached the builder.
                              return Result<ScenePayload>::ok(std::make_shared<int>(42));
                          },
                          [](World& world, Scene&, const ScenePayload& p) {
                              world.create_object("arena " + std::to_string(*std::static_pointer_cast<int>(p)));
                          }});
    engine::scenes(w).load("Loding");
    w.step(1.f / 60.f);
    auto load = engine::scenes(w).load_async("Arena");
    ASSERT_TRUE(load);
    // Set before the next step, so the load cannot come in first.
    load->allow_activation = false;
    if (threaded) {
        w.step(1.f / 60.f);
        EXPECT_LT(load->progress(), 0.9f);
        release = true;
    }
    // The worker finishes in its own time, so this waits up to 200 frames with a pause of 1 ms
    // each and stops as soon as 0.9 is reached.
    for (int i = 0; i < 200 && load->progress() < 0.9f; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        w.step(1.f / 60.f);
    }
    // Five more frames in which a finished load could slip in; it must stay at 0.9 with the old
    // scene in place.
    for (int i = 0; i < 5; ++i) w.step(1.f / 60.f);
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    EXPECT_FALSE(load->done());
    EXPECT_EQ(loaded(w), (std::vector<std::string>{"Loding"}));
    load->allow_activation = true;
    w.step(1.f / 60.f);
    EXPECT_TRUE(load->done());
    EXPECT_FLOAT_EQ(load->progress(), 1.f);
    EXPECT_EQ(loaded(w), (std::vector<std::string>{"Arena"}));
    EXPECT_TRUE(w.find("arena 42"));
}

TEST(Scenes, BackgroundLoadHoldsAtNinetyPercentOnTheGameThread) { check_background_load(false); }
TEST(Scenes, BackgroundLoadHoldsAtNinetyPercentOnAWorker) { check_background_load(true); }

TEST(Scenes, FailedPrepareIsLoggedAndReported) {
    World w;
    register_simple(w, "Main");
    // The builder can be null because a failed prepare step does not get that far.
    engine::scenes(w).register_scene("Broken", SceneDef{[](std::atomic<float>&) {
                                                     return Result<ScenePayload>::fail("arena file is malformed");
                                                 },
                                                 nullptr});
    std::string failed;
    engine::scenes(w).on_load_failed = [&](const std::string& scene, const std::string&) {
        failed = scene;
        // Asks for another load from inside the callback; the extra step after the loop gives it a
        // frame to take effect.
        engine::scenes(w).load("Main");
    };
    LogCapture log;
    auto load = engine::scenes(w).load_async("Broken");
    for (int i = 0; i < 500 && !load->done(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        w.step(1.f / 60.f);
    }
    w.step(1.f / 60.f);
    EXPECT_TRUE(load->failed());
    EXPECT_EQ(failed, "Broken");
    EXPECT_TRUE(log.contains("cannot load scene Broken: arena file is malformed"));
    EXPECT_EQ(loaded(w), (std::vector<std::string>{"Main"}));
}

}  // namespace
