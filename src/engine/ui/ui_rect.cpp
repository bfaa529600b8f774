/*
 * Computes the pixels per reference pixel and stores where rectangles sit. A UiRect's offset has
 * no field of its own: it lives in the object's local x and y, so moving the transform and setting
 * the position are the same act. Canvas and UiRect each attach the world's UI when they start.
 */
#include "engine/ui/ui_rect.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/object.h"
#include "engine/ui/ui_system.h"

namespace engine {

float canvas_scale(Vec2 screen_px) {
    const Vec2 ref = is_tall(screen_px) ? kTallReferenceCanvas : kReferenceCanvas;
    // The smaller ratio lets both axes fit: 1600x720 gives min(1.25, 1) = 1.
    const float s = std::min(screen_px.x / ref.x, screen_px.y / ref.y);
    // A window with a zero side would give 0, and layout_ui divides by this scale.
    return s > 0.f ? s : 1.f;
}

void Canvas::start() { attach_ui(object().world()); }

Vec2 UiRect::anchored_position() const {
    const Vec3& p = transform().local_position();
    return {p.x, p.y};
}

void UiRect::set_anchored_position(Vec2 position) {
    const Vec3& p = transform().local_position();
    transform().set_local_position({position.x, position.y, p.z});
}

void UiRect::fill_parent() {
    anchor_min = {0.f, 0.f};
    anchor_max = {1.f, 1.f};
    size = {0.f, 0.f};
    set_anchored_position({0.f, 0.f});
}

void UiRect::start() { attach_ui(object().world()); }

void UiRect::dump_fields(nlohmann::json& out) const {
    const auto v2 = [](Vec2 v) { return nlohmann::json{v.x, v.y}; };
    out["anchor_min"] = v2(anchor_min);
    out["anchor_max"] = v2(anchor_max);
    out["pivot"] = v2(pivot);
    out["anchored_position"] = v2(anchored_position());
    out["size"] = v2(size);
}

UiRect& add_ui_rect(Object& object, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
    UiRect& r = object.add<UiRect>();
    r.anchor_min = r.anchor_max = anchor;
    r.pivot = pivot;
    r.size = size;
    r.set_anchored_position(position);
    return r;
}

UiRect& place_when_tall(Object& object, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
    UiRect* r = object.get<UiRect>();
    if (!r) r = &object.add<UiRect>();
    // The normal fields stay untouched, so a UiRect added here keeps the default centred 100x100
    // on wide canvases.
    r->tall = UiPlacement{anchor, anchor, pivot, position, size};
    return *r;
}

}  // namespace engine
