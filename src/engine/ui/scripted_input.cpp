/*
 * Plays taps, drags and typing as a queue of frames, each holding the events for one feed() call.
 * The tap and typing requests look up the widget by name and fix its touch point when they are
 * made, and queue nothing if it cannot be touched. feed() then passes pointer events to the
 * world's Input and typed text through send_key().
 */
#include "engine/ui/scripted_input.h"

#include <optional>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/input_field.h"
#include "engine/ui/keyboard.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

namespace engine {

namespace {

// An object with the right name but no T does not end the search.
template <class T>
T* find_active(World& world, std::string_view name) {
    for (Object* o : world.all_objects())
        if (o->name == name && o->active_in_hierarchy())
            if (T* t = o->get<T>()) return t;
    return nullptr;
}

// Where a finger would touch the widget, if it can be touched at all.
std::optional<Vec2> touch_point(World& world, const Object& object, const char* kind) {
    attach_ui(world);
    std::optional<Vec2> centre;
    for (const UiElement& e : layout_ui(world))
        if (e.object == &object) centre = e.rect.centre();
    if (!centre) {
        log_line(std::string(kind) + " " + object.name + " is not on a canvas");
        return std::nullopt;
    }
    // Only the centre counts: a widget partly on screen is refused when its centre lies outside.
    const ScreenRect screen{Vec2{0.f}, input(world).screen_size()};
    if (!screen.contains(*centre)) {
        log_line(std::string(kind) + " " + object.name + " is off screen");
        return std::nullopt;
    }
    return centre;
}

}  // namespace

bool ScriptedInput::tap_button(World& world, std::string_view object_name) {
    Object* o = nullptr;
    if (Button* b = find_active<Button>(world, object_name)) o = &b->object();
    else if (InputField* f = find_active<InputField>(world, object_name)) o = &f->object();
    if (!o) {
        log_line("no active button " + std::string(object_name));
        return false;
    }
    const std::optional<Vec2> at = touch_point(world, *o, "button");
    if (!at) return false;
    tap(*at);
    return true;
}

bool ScriptedInput::type_into(World& world, std::string_view object_name, std::string_view text) {
    InputField* field = find_active<InputField>(world, object_name);
    if (!field) {
        log_line("no active input field " + std::string(object_name));
        return false;
    }
    const std::optional<Vec2> at = touch_point(world, field->object(), "input field");
    if (!at) return false;
    tap(*at);
    // The tap fills two frames, so the typing comes in the third, after the release.
    frames_.push_back({Event{Event::Kind::Type, *at, field, std::string(text)}});
    return true;
}

void ScriptedInput::tap(Vec2 at) {
    frames_.push_back({Event{Event::Kind::Down, at, {}, {}}});
    frames_.push_back({Event{Event::Kind::Up, at, {}, {}}});
}

void ScriptedInput::drag(Vec2 from, Vec2 to, int move_frames) {
    frames_.push_back({Event{Event::Kind::Down, from, {}, {}}});
    // The last move lands on `to`: 0 to 100 in 4 frames gives 25, 50, 75, 100. With 0 move frames
    // the loop, and so the division, is skipped.
    for (int i = 1; i <= move_frames; ++i)
        frames_.push_back({Event{Event::Kind::Move, from + (to - from) * (float(i) / float(move_frames)), {}, {}}});
    frames_.push_back({Event{Event::Kind::Up, to, {}, {}}});
}

void ScriptedInput::feed(World& world) {
    if (frames_.empty()) return;
    const std::vector<Event> events = std::move(frames_.front());
    // Taken off the queue before its events run, so an end-of-edit callback may queue more frames
    // without disturbing this loop.
    frames_.pop_front();
    Input& in = input(world);
    for (const Event& e : events) {
        switch (e.kind) {
        case Event::Kind::Down: in.pointer_down(e.at); break;
        case Event::Kind::Move: in.pointer_move(e.at); break;
        case Event::Kind::Up: in.pointer_up(e.at); break;
        case Event::Kind::Type:
            // Keys reach the field only if the tap gave it the focus.
            if (InputField* f = e.field.get(); f && focused_field(world) == f) {
                // The tap selected the whole text, so one Backspace empties the field; inserting
                // an empty string would change nothing.
                if (e.text.empty()) send_key(world, {KeyPress::Kind::Backspace, {}});
                else send_key(world, {KeyPress::Kind::Text, e.text});
                send_key(world, {KeyPress::Kind::Enter, {}});
                ++typed_;
            }
            break;
        }
    }
}

}  // namespace engine
