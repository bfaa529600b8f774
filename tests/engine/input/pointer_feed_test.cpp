#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/pointer_feed.h"

using namespace engine;

namespace {

constexpr float kDt = 1.f / 60.f;
using K = PointerFeed::Kind;

struct Ev {
    K kind;
    Vec2 at;
};

// One frame as the game reads it: the edges, where, and whether keys made it.
std::string seen(const Input& in) {
    std::string s = in.went_up() ? "up" : "";
    if (in.went_down()) s += s.empty() ? "down" : "+down";
    if (s.empty()) s = in.held() ? "held" : "none";
    s += "@" + std::to_string(int(in.position().x)) + "," + std::to_string(int(in.position().y));
    if (in.virtual_drag()) s += " v";
    return s;
}

struct Feed : ::testing::Test {
    World world;
    PointerFeed feed;
    std::vector<std::string> frames;

    Feed() { engine::input(world).set_screen_size({1000.f, 600.f}); }
    // A frame: its events as the window got them, then the keys' lean.
    void frame(std::vector<Ev> events, Vec2 lean = Vec2{0.f}, bool steer = true) {
        Input& in = engine::input(world);
        feed.start_frame(in);
        for (const Ev& e : events) feed.feed(in, e.kind, e.at);
        feed.steer(in, lean, steer);
        frames.push_back(seen(in));
        world.step(kDt);
    }
};

TEST_F(Feed, EachFrameCarriesOneEdgeAndThePressWhereItHappened) {
    struct Case {
        const char* what;
        std::vector<std::vector<Ev>> frames;
        std::vector<std::string> seen;
    };
    const std::vector<Case> cases = {
        {"press and first move in one frame: the press point is the press's own",
         {{{K::Down, {100, 100}}, {K::Move, {160, 100}}}, {}, {{K::Up, {160, 100}}}, {}},
         {"down@100,100", "held@160,100", "up@160,100", "none@160,100"}},
        {"a flick inside one frame still drags before it lets go",
         {{{K::Down, {100, 100}}, {K::Move, {130, 100}}, {K::Move, {200, 110}}, {K::Up, {200, 110}}}, {}, {}},
         {"down@100,100", "held@200,110", "up@200,110"}},
        {"a drag moved this frame lets go the next",
         {{{K::Down, {10, 10}}}, {{K::Move, {40, 10}}, {K::Up, {40, 10}}}, {}},
         {"down@10,10", "held@40,10", "up@40,10"}},
        {"a tap between two frames, then another",
         {{{K::Down, {5, 5}}, {K::Up, {5, 5}}, {K::Down, {7, 7}}, {K::Up, {7, 7}}}, {}, {}, {}},
         {"down@5,5", "up@5,5", "down@7,7", "up@7,7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frames.clear();
        for (const auto& f : c.frames) frame(f);
        EXPECT_EQ(frames, c.seen);
    }
}

TEST_F(Feed, KeysSteerAVirtualDragFromTheCentreThatARealPressTakesOver) {
    frame({}, {-1.f, 0.f});                      // left: down at the centre, the lean next frame
    frame({{K::Move, {900, 500}}}, {-1.f, 0.f});  // the mouse hovering moves nothing
    frame({}, {1.f, 1.f});                       // right and up: 0.2 of 600 px from the centre
    frame({}, {0.f, 0.f});                       // let go
    frame({});
    EXPECT_EQ(frames, (std::vector<std::string>{"down@500,300 v", "held@380,300 v", "held@584,384 v", "up@584,384 v",
                                                 "none@584,384"}));

    frames.clear();
    engine::input(world).set_screen_size({100.f, 100.f});
    frame({}, {0.f, -1.f});
    frame({}, {0.f, -1.f});                      // stays inside the window
    frame({{K::Down, {80, 80}}}, {0.f, -1.f});   // a real press: the keys' drag ends first
    frame({{K::Move, {70, 80}}}, {0.f, -1.f});   // the keys wait while it is held
    frame({{K::Up, {70, 80}}}, {0.f, -1.f});    // waits a frame behind the move
    frame({}, {0.f, -1.f});
    frame({}, {0.f, -1.f});                      // the keys' drag again, once the frame has no edge
    EXPECT_EQ(frames, (std::vector<std::string>{"down@50,50 v", "held@50,30 v", "up@50,30 v", "down@80,80",
                                                 "held@70,80", "up@70,80", "down@50,50 v"}));

    frames.clear();
    frame({}, {1.f, 0.f}, false);                // nothing steers (a menu, a field in edit): it lets go
    frame({}, {1.f, 0.f}, false);
    EXPECT_EQ(frames, (std::vector<std::string>{"up@50,50 v", "none@50,50"}));
}

TEST_F(Feed, LosingFocusLetsGoOfWhatIsHeld) {
    Input& in = engine::input(world);
    frame({{K::Down, {10, 10}}, {K::Move, {20, 10}}});
    feed.start_frame(in);
    feed.release(in);
    frames.push_back(seen(in));
    world.step(kDt);
    frame({});
    frame({}, {1.f, 0.f});
    feed.start_frame(in);
    feed.release(in);
    frames.push_back(seen(in));
    world.step(kDt);
    EXPECT_EQ(frames, (std::vector<std::string>{"down@10,10", "up@20,10", "none@20,10", "down@500,300 v", "up@500,300 v"}));
    EXPECT_FALSE(feed.held());
}

}  // namespace
