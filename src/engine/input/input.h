#pragma once
// The primary pointer (mouse button 0 or the first finger) as seen by one frame.
// Drivers feed it: the SDL layer from real events, a script or the autopilot from code.
// Positions are in window pixels, x right, y up.
#include <string_view>

#include "engine/core/math.h"

namespace engine {

class Input {
public:
    // ---- fed by a driver before the frame runs
    void pointer_down(Vec2 position);
    void pointer_move(Vec2 position);
    void pointer_up(Vec2 position);
    void set_screen_size(Vec2 size) { screen_size_ = size; }

    // ---- read by the game during the frame
    bool went_down() const { return went_down_; }    // pressed during this frame
    bool held() const { return held_; }               // down at the end of this frame's input
    bool went_up() const { return went_up_; }         // released during this frame
    Vec2 position() const { return position_; }
    Vec2 screen_size() const { return screen_size_; }
    // "Mouse X": horizontal pointer motion this frame, in the axis units of a desktop mouse
    // (pixels scaled by a sensitivity of 0.1).
    float axis(std::string_view name) const;

    void end_frame();  // called by the world when the frame is over

private:
    bool went_down_ = false;
    bool held_ = false;
    bool went_up_ = false;
    Vec2 position_{0.f};
    Vec2 frame_delta_{0.f};
    Vec2 screen_size_{1280.f, 720.f};
};

}  // namespace engine
