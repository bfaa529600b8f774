// A background load's prepare step in slices: one a frame on the game thread, back to back on a
// worker, and the gate's frame wins over both.
#include <gtest/gtest.h>

#include <mutex>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"

using namespace engine;

namespace {

using Pieces = std::vector<int>;

// `count` pieces; the payload lists them in the order they ran. Piece `fail_at` fails.
class Counted final : public PrepareJob {
public:
    Counted(int count, int fail_at, std::mutex& m, int& ran) : count_(count), fail_at_(fail_at), m_(m), ran_(ran) {}
    Status step() override {
        const int piece = static_cast<int>(done_.size());
        {
            std::lock_guard lock(m_);
            ++ran_;
        }
        if (piece == fail_at_) return Status::fail("piece " + std::to_string(piece) + " failed");
        done_.push_back(piece);
        return Status::ok();
    }
    bool finished() const override { return static_cast<int>(done_.size()) == count_; }
    float progress() const override { return float(done_.size()) / float(count_); }
    ScenePayload payload() override { return std::make_shared<Pieces>(done_); }

private:
    int count_, fail_at_;
    std::mutex& m_;
    int& ran_;
    Pieces done_;
};

TEST(Slices, OneSliceAFrameOnTheGameThreadTheGatesFrameAndFailures) {
    struct Case {
        const char* name;
        bool threaded;
        int pieces;
        int fail_at;                      // -1: none fails
        std::optional<uint64_t> take_at;  // the gate's frame, as a replay's; none: when finished
        uint64_t taken_at;                // the frame the scene comes in (or the failure is said)
        std::vector<float> progress;      // read after each frame up to the take (game thread only)
        int ran;                          // pieces run in all
    };
    const Case cases[] = {
        // The first piece runs when the load is asked for, then one at the end of each frame.
        {"four pieces", false, 4, -1, {}, 3, {0.45f, 0.675f, 1.f}, 4},
        {"one piece", false, 1, -1, {}, 1, {1.f}, 1},
        {"a middle piece fails", false, 5, 2, {}, 2, {0.36f, 1.f}, 3},
        {"the first piece fails", false, 3, 0, {}, 1, {1.f}, 1},
        {"a replay takes it early", false, 6, -1, 2, 2, {0.3f, 1.f}, 6},
        {"a replay takes it late", false, 2, -1, 4, 4, {0.9f, 0.9f, 0.9f, 1.f}, 2},
        {"a replay takes it early, worker", true, 6, -1, 2, 2, {}, 6},
        {"a middle piece fails, worker", true, 5, 2, 2, 2, {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        engine::scenes(w).set_threaded(c.threaded);
        std::mutex m;
        int ran = 0;
        ScenePayload built;
        engine::scenes(w).register_scene(
            "Job", SceneDef{nullptr, [&built](World&, Scene&, const ScenePayload& p) { built = p; },
                            [&] { return std::make_unique<Counted>(c.pieces, c.fail_at, m, ran); }});
        if (c.take_at) engine::scenes(w).take_prepared = [&](bool) { return w.time().frame == *c.take_at; };
        std::string failed;
        engine::scenes(w).on_load_failed = [&](const std::string&, const std::string& error) { failed = error; };
        LogCapture log;
        auto load = engine::scenes(w).load_async("Job");
        ASSERT_TRUE(load);
        std::vector<float> progress;
        uint64_t taken_at = 0;
        for (uint64_t f = 1; f <= 8 && !taken_at; ++f) {
            w.step(1.f / 60.f);
            progress.push_back(load->progress());
            if (load->done()) taken_at = f;
        }
        EXPECT_EQ(taken_at, c.taken_at);
        if (!c.threaded) {
            ASSERT_EQ(progress.size(), c.progress.size());
            for (size_t i = 0; i < progress.size(); ++i) EXPECT_NEAR(progress[i], c.progress[i], 1e-6f) << i;
        }
        EXPECT_EQ(ran, c.ran);
        if (c.fail_at >= 0) {
            const std::string error = "piece " + std::to_string(c.fail_at) + " failed";
            EXPECT_TRUE(load->failed());
            EXPECT_EQ(failed, error);
            EXPECT_TRUE(log.contains("cannot load scene Job: " + error));
            EXPECT_FALSE(built);
        } else {
            Pieces all(static_cast<size_t>(c.pieces));
            for (int i = 0; i < c.pieces; ++i) all[static_cast<size_t>(i)] = i;
            ASSERT_TRUE(built);
            EXPECT_EQ(*std::static_pointer_cast<Pieces>(built), all);
        }
    }
}

// A scene loaded at once runs every piece in that frame.
TEST(Slices, ASingleLoadRunsEveryPieceAtOnce) {
    World w;
    std::mutex m;
    int ran = 0;
    ScenePayload built;
    engine::scenes(w).register_scene("Job", SceneDef{nullptr, [&built](World&, Scene&, const ScenePayload& p) { built = p; },
                                                     [&] { return std::make_unique<Counted>(5, -1, m, ran); }});
    ASSERT_TRUE(engine::scenes(w).load("Job"));
    w.step(1.f / 60.f);
    ASSERT_TRUE(built);
    EXPECT_EQ(*std::static_pointer_cast<Pieces>(built), (Pieces{0, 1, 2, 3, 4}));
}

}  // namespace
