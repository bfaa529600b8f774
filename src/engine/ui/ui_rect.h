#pragma once
// Canvas rectangles. Layouts are written in reference pixels of a 1280x720 canvas, y up, and
// scaled to the window so that the whole reference canvas fits; anchors stretch to what is left.
// A window taller than wide fits a 720x1280 canvas instead (a phone held upright keeps its
// widgets at full size), and a rectangle may carry its own placement for that shape.
//
// A UiRect places its object inside the rectangle of its parent (the nearest UiRect or Canvas
// above it): the anchors pick a point or span of the parent, the object's own local position
// (x, y) is the pivot's offset from that anchor point, and its local scale scales the rectangle
// and everything below it about the pivot. Moving a widget's transform moves it on screen by the
// same number of reference pixels.
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Object;

inline constexpr Vec2 kReferenceCanvas{1280.f, 720.f};
inline constexpr Vec2 kTallReferenceCanvas{720.f, 1280.f};

inline bool is_tall(Vec2 screen_px) { return screen_px.y > screen_px.x; }
// Pixels per reference pixel for a window of that size: the reference canvas of its shape fits whole.
float canvas_scale(Vec2 screen_px);

// A rectangle in window pixels, x right, y up.
struct ScreenRect {
    Vec2 min{0.f};
    Vec2 max{0.f};
    Vec2 size() const { return max - min; }
    Vec2 centre() const { return (min + max) * 0.5f; }
    bool contains(Vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
};

// The root of a screen overlay: its rectangle is the whole window.
class Canvas : public Component {
public:
    void start() override;
    const char* type_name() const override { return "Canvas"; }
};

// Where a rectangle sits: anchors, pivot, the pivot's offset from the anchor point, size.
struct UiPlacement {
    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{0.f};
    Vec2 size{100.f, 100.f};
};

class UiRect : public Component {
public:
    Vec2 anchor_min{0.5f, 0.5f};   // 0..1 of the parent rectangle
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};        // 0..1 of this rectangle
    Vec2 size{100.f, 100.f};       // reference pixels; where the anchors span, added to that span
    std::optional<UiPlacement> tall;   // used instead on a canvas taller than wide

    // The pivot's offset from the anchor point: the object's local position (x, y).
    Vec2 anchored_position() const;
    void set_anchored_position(Vec2 position);
    // Stretch over the whole parent rectangle.
    void fill_parent();

    void start() override;
    const char* type_name() const override { return "UiRect"; }
    void dump_fields(nlohmann::json& out) const override;
};

// Adds a UiRect to `object` placed as given; returns it for further settings.
UiRect& add_ui_rect(Object& object, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size);
// Gives the object's UiRect a placement of its own on tall canvases; returns it.
UiRect& place_when_tall(Object& object, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size);

}  // namespace engine
