#pragma once
// The primary pointer (mouse button 0 or the first finger) and the keys of one frame.
// Drivers feed it: the SDL layer from real events, a script or the autopilot from code, a replay
// from its recording. Positions are in window pixels, x right, y up.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class World;

// A key as the game sees it: typed text, or one of the editing keys.
struct KeyPress {
    enum class Kind : uint8_t { Text, Backspace, Enter, Escape };
    Kind kind = Kind::Text;
    std::string text;   // UTF-8, for Text only
    bool operator==(const KeyPress&) const = default;
};

// Everything the game reads from the pointer in one frame: what a recording keeps.
struct PointerState {
    bool went_down = false;
    bool held = false;
    bool went_up = false;
    Vec2 position{0.f};
    Vec2 delta{0.f};         // motion summed over the frame's moves
    Vec2 screen_size{1280.f, 720.f};
    // Driven by keys or a pad rather than pressed on the screen: it steers like a drag, but no
    // button ever sees it.
    bool virtual_drag = false;
    bool operator==(const PointerState&) const = default;
};

class Input {
public:
    // ---- fed by a driver before the frame runs
    void pointer_down(Vec2 position);
    void pointer_move(Vec2 position);
    void pointer_up(Vec2 position);
    void set_virtual_drag(bool on) { state_.virtual_drag = on; }
    void set_screen_size(Vec2 size) { state_.screen_size = size; }
    void note_key(KeyPress key) { keys_.push_back(std::move(key)); }   // see engine/ui/keyboard.h
    void restore(const PointerState& state) { state_ = state; }        // a replayed frame

    // ---- read by the game during the frame
    bool went_down() const { return state_.went_down; }    // pressed during this frame
    bool held() const { return state_.held; }               // down at the end of this frame's input
    bool went_up() const { return state_.went_up; }         // released during this frame
    Vec2 position() const { return state_.position; }
    Vec2 screen_size() const { return state_.screen_size; }
    bool virtual_drag() const { return state_.virtual_drag; }
    // "Mouse X": horizontal pointer motion this frame, in the axis units of a desktop mouse
    // (pixels scaled by a sensitivity of 0.1).
    float axis(std::string_view name) const;
    const PointerState& pointer() const { return state_; }
    const std::vector<KeyPress>& keys() const { return keys_; }   // sent before this frame

    void end_frame();  // the world's own pointer does this in Phase::FrameEnd

private:
    PointerState state_;
    std::vector<KeyPress> keys_;
};

// The world's input for the frame, made on first use.
Input& input(World& world);

}  // namespace engine
