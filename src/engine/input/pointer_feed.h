#pragma once
// How a window's pointer events, and the drag its keys and pads make, reach the world's input.
//
//   feed.start_frame(in);                  // first the events held back last frame
//   feed.feed(in, PointerFeed::Down, p);   // each mouse or finger event, as it comes
//   feed.steer(in, direction, allowed);    // once, after the events: keys and pads
//
// A frame carries at most one edge: what follows a press (a move, the release) or a release waits
// for the next frame, so the game reads a press where it happened and a quick flick still drags
// before it lets go. Keys and pads make a virtual drag: it goes down at the screen's centre, leans
// the way they point (inside the window) and lets go when they do; a real press takes over from
// it; buttons never see it.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Input;

class PointerFeed {
public:
    enum Kind : uint8_t { Down, Move, Up };

    void start_frame(Input& in);
    void feed(Input& in, Kind kind, Vec2 at);
    // `direction`: x right, y up, any length (zero for none); `allowed` false while nothing steers.
    void steer(Input& in, Vec2 direction, bool allowed);
    // The window lost focus: a held pointer lets go where it is and nothing waits.
    void release(Input& in);

    bool virtual_drag() const { return virtual_; }
    bool held() const { return real_held_ || virtual_; }

    static constexpr float kLean = 0.2f;   // how far the virtual drag leans, of the window's shorter side

private:
    struct Event {
        Kind kind;
        Vec2 at;
    };
    void apply(Input& in, const Event& e);
    void end_virtual(Input& in);

    std::vector<Event> held_back_;
    bool edge_ = false;        // this frame had a press or a release
    bool deferring_ = false;   // this frame's later events wait
    bool real_held_ = false;
    bool virtual_ = false;
};

}  // namespace engine
