#pragma once
// Frame time, sampled once at the start of each frame and shared by everything in it.
#include <cstdint>

namespace engine {

struct Time {
    float dt = 1.f / 60.f;            // length of this frame
    double time = 0.0;                // seconds since the world started, at this frame
    uint64_t frame = 0;               // frames begun so far
    static constexpr float fixed_dt = 0.02f;  // physics step
    // The longest frame a window hands the world: a stall (a drag of the window, a debugger) is not
    // a jump. A recording claiming a longer one is refused.
    static constexpr float max_frame_dt = 0.1f;
};

// Times this close are one moment: sums of frame times drift by less.
inline constexpr double kTimeEpsilon = 1e-9;

}  // namespace engine
