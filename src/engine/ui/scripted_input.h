#pragma once
// A scripted finger and keyboard for tests and the autopilot: taps, drags and typing queued as
// events one frame apart, fed through engine::Input and the InputField's keyboard operations, so
// they reach exactly what a person's finger would (a button under a panel does not click).
//
//   ScriptedInput script;
//   script.tap_button(world, "Play_Btn");
//   while (!script.idle()) { script.feed(world); world.step(dt); }
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handles.h"
#include "engine/core/math.h"

namespace engine {

class World;
class InputField;

class ScriptedInput {
public:
    // Queue a tap at the centre of the first active Button (or InputField) of that name: down
    // before one frame, up before the next. False (logged, nothing queued) when there is no such
    // widget or its centre is not on screen.
    bool tap_button(World& world, std::string_view object_name);
    // Tap the named InputField, then type `text` over what the tap selected (an empty text:
    // Backspace) and press Enter, before a third frame.
    bool type_into(World& world, std::string_view object_name, std::string_view text);
    void tap(Vec2 at);                                // window pixels, y up
    void drag(Vec2 from, Vec2 to, int move_frames);   // down, moves over the frames, up

    bool idle() const { return frames_.empty(); }
    int typed() const { return typed_; }   // typings that reached a focused field so far
    void clear() { frames_.clear(); }
    // Before a frame: feeds the events due for it.
    void feed(World& world);

private:
    struct Event {
        enum class Kind { Down, Move, Up, Type } kind;
        Vec2 at{0.f};
        ComponentRef<InputField> field;
        std::string text;
    };
    std::deque<std::vector<Event>> frames_;
    int typed_ = 0;
};

}  // namespace engine
