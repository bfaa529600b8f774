/*
 * Lays out the UI, finds what lies under a point, and turns pointer edges into clicks and focus.
 * layout_ui walks the object trees and lists parents before their children, so hit_test reads the
 * list from the back to find the topmost target. UiState runs in the UiDispatch phase: a press
 * remembers the handler under the pointer, and the release acts only if the same handler is found
 * again. Both lay the UI out afresh, so they see widgets where they are at that moment.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/input_field.h"
#include "engine/ui/widgets.h"

namespace engine {

// ------------------------------------------------------------------------------------- layout

namespace {

// Local coordinates of a rectangle (origin at its pivot) to window pixels; UI has no rotation.
struct Affine2 {
    Vec2 scale{1.f};
    Vec2 offset{0.f};
    Vec2 apply(Vec2 p) const { return p * scale + offset; }
};

struct LocalRect {
    Vec2 min{0.f};
    Vec2 max{0.f};
};

// A negative local scale swaps the corners, and ScreenRect::contains needs min below max.
ScreenRect to_screen(const Affine2& m, const LocalRect& r) {
    const Vec2 a = m.apply(r.min);
    const Vec2 b = m.apply(r.max);
    return {glm::min(a, b), glm::max(a, b)};
}

// `parent` is in the parent's own coordinates, which parent_to_px takes to pixels. An inactive
// object drops its whole subtree.
void lay_out(const Object& o, const LocalRect& parent, const Affine2& parent_to_px, bool tall, std::vector<UiElement>& out) {
    if (!o.active_self() || o.destroyed()) return;
    const UiRect* r = o.get<UiRect>();
    if (!r) {  // a plain object inside a canvas passes its parent's rectangle on
        for (const Object* c : o.children()) lay_out(*c, parent, parent_to_px, tall, out);
        return;
    }
    // A tall placement brings its own position, so the local x and y are then ignored; the local
    // scale still applies.
    const UiPlacement p = tall && r->tall ? *r->tall
                                          : UiPlacement{r->anchor_min, r->anchor_max, r->pivot, r->anchored_position(), r->size};
    const Vec2 span = parent.max - parent.min;
    const Vec2 a_min = parent.min + p.anchor_min * span;
    const Vec2 a_max = parent.min + p.anchor_max * span;
    // Stretched anchors add their span: in a 1280x720 parent with anchors 0..1, size (-40, -40)
    // gives 1240x680, a margin of 20 on each side when centred.
    const Vec2 size = p.size + (a_max - a_min);
    const Vec2 pivot_at = a_min + (a_max - a_min) * p.pivot + p.position;
    const Vec3& ls = o.transform().local_scale();
    // The offset goes through the parent's scale only, so the object's own scale resizes it about
    // the pivot without moving the pivot.
    const Affine2 to_px{parent_to_px.scale * Vec2{ls.x, ls.y}, parent_to_px.apply(pivot_at)};
    const LocalRect local{-p.pivot * size, (Vec2{1.f} - p.pivot) * size};
    out.push_back({&o, to_screen(to_px, local), std::abs(to_px.scale.y)});
    for (const Object* c : o.children()) lay_out(*c, local, to_px, tall, out);
}

// Depth first through a non-UI tree until a Canvas or a top-level UiRect starts a layout.
void find_canvases(const Object& o, const LocalRect& screen, const Affine2& root, bool tall, std::vector<UiElement>& out) {
    if (!o.active_self() || o.destroyed()) return;
    if (o.get<Canvas>()) {
        // The canvas takes the whole window whatever its transform says, and a UiRect on the same
        // object is not consulted.
        out.push_back({&o, to_screen(root, screen), root.scale.y});
        for (const Object* c : o.children()) lay_out(*c, screen, root, tall, out);
        return;
    }
    if (o.get<UiRect>()) {
        lay_out(o, screen, root, tall, out);
        return;
    }
    for (const Object* c : o.children()) find_canvases(*c, screen, root, tall, out);
}

}  // namespace

std::vector<UiElement> layout_ui(World& world) { return layout_ui(world, input(world).screen_size()); }

std::vector<UiElement> layout_ui(const World& world, Vec2 screen_px) {
    std::vector<UiElement> out;
    const float s = canvas_scale(screen_px);
    const Affine2 root{Vec2{s}, Vec2{0.f}};
    // The window in reference pixels: 1600x720 has scale 1, so the canvas is 1600 wide and anchors
    // reach the extra 320.
    const LocalRect screen{Vec2{0.f}, screen_px / s};
    const bool tall = is_tall(screen_px);
    // Scene by scene, each in creation order, from one pass over the objects: the elements of a
    // later scene wait in their own list (a scene holds few), the objects are never copied.
    const auto& scenes = world.loaded_scenes();
    // Kept between calls to reuse memory, so the lists must be cleared first or they would hand
    // out objects of an earlier layout. List 0 stays empty, as the first scene writes straight to
    // `out`.
    thread_local std::vector<std::vector<UiElement>> later;
    if (later.size() < scenes.size()) later.resize(scenes.size());
    for (auto& list : later) list.clear();
    world.for_each_object([&](const Object& o) {
        // Children are reached through their root; taking them here too would list them twice.
        if (o.parent()) return;
        for (std::size_t i = 0; i < scenes.size(); ++i)
            if (o.scene() == scenes[i].get()) {
                find_canvases(o, screen, root, tall, i == 0 ? out : later[i]);
                return;
            }
    });
    for (std::size_t i = 1; i < scenes.size(); ++i) out.insert(out.end(), later[i].begin(), later[i].end());
    return out;
}

const Object* hit_test(const std::vector<UiElement>& elements, Vec2 point) {
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!it->rect.contains(point)) continue;
        const Object& o = *it->object;
        const Image* image = o.get<Image>();
        const Text* text = o.get<Text>();
        // Buttons and fields catch the pointer even without an Image or Text. The hit object may
        // have no handler: a plain panel still ends the search and so shields a button below it.
        if ((image && image->raycast_target) || (text && text->raycast_target) || o.get<Button>() ||
            o.get<InputField>())
            return &o;
    }
    return nullptr;
}

const Object* pointer_handler(const Object* target) {
    for (const Object* o = target; o; o = o->parent())
        if (o->get<Button>() || o->get<InputField>()) return o;
    return nullptr;
}

// ----------------------------------------------------------------------------------- dispatch

// The world's pointer dispatch, in Phase::UiDispatch.
class UiState {
public:
    // The callback holds `this`, so the state must stay at one address for as long as the phase
    // can call it.
    explicit UiState(World& world) { world.add_to_phase(Phase::UiDispatch, [this, &world](float) { dispatch(world); }); }
    void dispatch(World& world);
    void focus(InputField* field);
    InputField* focused() const;
    UiClick last_click;

private:
    void press(World& world, Vec2 p);
    void release(World& world, Vec2 p);
    Button* pressed_button() const;

    ObjectRef pressed_;          // handler under the pointer when it went down
    // True from press to release even when the press hit nothing, which an empty pressed_ cannot
    // tell.
    bool pointer_down_ = false;
    ComponentRef<InputField> focused_;
};

namespace {
UiState* state_of(World& world) { return &world.system<UiState>(); }
}  // namespace

void UiState::dispatch(World& world) {
    // A widget hidden or destroyed under the finger loses the press; a hidden field its focus.
    if (Object* o = pressed_.get(); pressed_ != ObjectRef{} && (!o || !o->active_in_hierarchy())) {
        if (Button* b = pressed_button()) b->pressed_ = false;
        pressed_ = {};
    }
    if (InputField* f = focused_.get(); f && f->focused_ && !f->object().active_in_hierarchy()) focus(nullptr);

    const Input& in = input(world);
    if (!in.went_down() && !in.went_up()) return;
    if (in.virtual_drag()) return;   // keys and pads steer; they press buttons only through the focus
    const Vec2 p = in.position();
    // Both edges in one frame: held at the end means it was released first, then pressed again.
    if (in.went_up() && in.went_down() && in.held()) {
        if (pointer_down_) release(world, p);
        press(world, p);
    } else {
        // A quick tap with both edges in one frame and nothing held at the end runs both lines,
        // press first, and can still click.
        if (in.went_down()) press(world, p);
        if (in.went_up()) release(world, p);
    }
}

Button* UiState::pressed_button() const {
    Object* o = pressed_.get();
    return o ? o->get<Button>() : nullptr;
}

void UiState::press(World& world, Vec2 p) {
    const Object* handler = pointer_handler(hit_test(layout_ui(world), p));
    pointer_down_ = true;
    pressed_ = handler ? handler->ref() : ObjectRef{};
    if (Button* b = pressed_button()) b->pressed_ = true;
    InputField* field = focused();
    // A press anywhere but on the focused field ends the edit at once; a new field gets the focus
    // only at release.
    if (field && (!handler || &field->object() != handler)) focus(nullptr);
}

void UiState::release(World& world, Vec2 p) {
    Button* button = pressed_button();
    if (button) button->pressed_ = false;
    Object* pressed = pressed_.get();
    // Cleared before any handler runs, so neither an early return nor a callback leaves an old
    // press behind.
    pressed_ = {};
    pointer_down_ = false;
    if (!pressed || !pressed->active_in_hierarchy()) return;
    if (pointer_handler(hit_test(layout_ui(world), p)) != pressed) return;
    if (button) {
        if (!button->interactable) return;
        // Recorded before the listeners and the callback, which may destroy the button.
        last_click = {pressed->ref(), world.time().frame};
        if (button_clicks().size() != 0) button_clicks().raise(*pressed);
        if (button->on_click) {
            const auto callback = button->on_click;  // the handler may replace or destroy the button
            callback();
        }
        return;
    }
    if (auto* field = pressed->get<InputField>(); field && field->interactable) focus(field);
}

InputField* UiState::focused() const {
    InputField* f = focused_.get();
    return f && f->focused_ && f->object().active_in_hierarchy() ? f : nullptr;
}

void UiState::focus(InputField* field) {
    InputField* current = focused_.get();
    // Tapping the focused field again changes nothing, so all_selected_ is not set anew; if the
    // field's own flag has gone off, it is focused afresh.
    if (current == field && (!field || field->focused_)) return;
    if (current && current->focused_) current->end_edit();
    focused_ = field;
    if (field) {
        field->focused_ = true;
        field->all_selected_ = true;
    }
}

void attach_ui(World& world) { state_of(world); }

InputField* focused_field(World& world) { return state_of(world)->focused(); }

void focus_field(World& world, InputField* field) { state_of(world)->focus(field); }

UiClick last_click(World& world) { return state_of(world)->last_click; }

Event<const Object&>& button_clicks() {
    static Event<const Object&> clicks;
    return clicks;
}

}  // namespace engine
