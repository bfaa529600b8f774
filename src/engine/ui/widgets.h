#pragma once
// The widgets drawn on canvas rectangles (see ui_rect.h). Each sits on an object with a UiRect;
// engine/gfx draws them, ui_system.h turns pointer presses on them into clicks.
//
//   Text     a string in a font size and colour, aligned in its rectangle
//   Image    a flat colour; the surface that catches the pointer (and so blocks what is below)
//   Button   on_click after a press and a release on it, tinting the Image on its object
//   (InputField is in input_field.h)
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                       LowerLeft, LowerCenter, LowerRight };

class Text : public Component {
public:
    std::string text;                       // UTF-8; '\n' breaks lines
    float font_size = 28.f;                 // reference pixels
    Color color{1.f, 1.f, 1.f, 1.f};
    TextAlign alignment = TextAlign::MiddleCenter;
    bool raycast_target = false;            // labels let the pointer through to what they sit on

    const char* type_name() const override { return "Text"; }
    void dump_fields(nlohmann::json& out) const override;
};

class Image : public Component {
public:
    Color color{1.f, 1.f, 1.f, 1.f};
    bool raycast_target = true;

    const char* type_name() const override { return "Image"; }
    void dump_fields(nlohmann::json& out) const override;
};

class Button : public Component {
public:
    std::function<void()> on_click;
    bool interactable = true;               // a non-interactable button still swallows the tap
    Color normal_color{1.f, 1.f, 1.f, 1.f};  // tints of the Image on this object
    Color pressed_color{0.78f, 0.78f, 0.78f, 1.f};
    Color disabled_color{0.78f, 0.78f, 0.78f, 0.5f};

    bool pressed() const { return pressed_; }  // held down by the pointer right now
    Color tint() const { return !interactable ? disabled_color : pressed_ ? pressed_color : normal_color; }

    const char* type_name() const override { return "Button"; }
    void dump_fields(nlohmann::json& out) const override;

private:
    friend class UiState;
    bool pressed_ = false;
};

}  // namespace engine
