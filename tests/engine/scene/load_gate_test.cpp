// The frame on which the game takes a background load is the gate's to decide, on a worker or on the
// game thread alike: what a replay relies on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"

using namespace engine;

namespace {

TEST(LoadGate, TheGateChoosesTheFrameAndTheGameWaitsForAnUnfinishedPrepare) {
    for (const bool threaded : {false, true}) {
        World w;
        engine::scenes(w).set_threaded(threaded);
        std::atomic<bool> release{!threaded};
        engine::scenes(w).register_scene("Arena", SceneDef{[&release](std::atomic<float>&) -> Result<ScenePayload> {
                                                        while (!release) std::this_thread::yield();
                                                        return Result<ScenePayload>::ok(std::make_shared<int>(1));
                                                    },
                                                    [](World& world, Scene&, const ScenePayload&) {
                                                        world.create_object("arena object");
                                                    }});
        constexpr uint64_t kTakeAt = 5;
        std::vector<bool> asked;
        engine::scenes(w).take_prepared = [&](bool finished) {
            asked.push_back(finished);
            return w.time().frame == kTakeAt;
        };
        ASSERT_TRUE(engine::scenes(w).load_async("Arena"));
        uint64_t loaded_at = 0;
        std::thread releaser;
        for (uint64_t f = 1; f <= 8; ++f) {
            if (threaded && f == kTakeAt)
                releaser = std::thread([&release] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    release = true;
                });
            w.step(1.f / 60.f);
            if (!loaded_at && w.find("arena object")) loaded_at = f;
        }
        if (releaser.joinable()) releaser.join();
        EXPECT_EQ(loaded_at, kTakeAt) << (threaded ? "worker" : "game thread");
        ASSERT_EQ(asked.size(), kTakeAt);
        // On the game thread the prepare was finished all along; the worker was held past the take.
        EXPECT_EQ(asked.back(), !threaded);
    }
}

}  // namespace
