#include "engine/gfx/page_keys.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/input_field.h"
#include "engine/ui/keyboard.h"
#include "engine/ui/ui_system.h"

namespace engine::gfx::page_keys {

namespace {

struct Keys {
    std::vector<KeyPress> queued;     // made between frames, applied at the next one
    std::string value;                // the input's value as far as it became keys
    const InputField* editing = nullptr;
    World* world = nullptr;           // the world of the last frame, for the page's questions
    Vec2 points{1.f}, pixels{1.f};
    float rect[4] = {};               // the last answer of ta_widget_rect
};
Keys keys;

EM_JS(void, page_edit_start, (const char* text), { if (Module.taEditStart) Module.taEditStart(UTF8ToString(text)); });
EM_JS(void, page_edit_end, (), { if (Module.taEditEnd) Module.taEditEnd(); });
// False while the input method composes: the input's value is its own until the composition ends.
EM_JS(int, page_edit_sync, (const char* text), { return Module.taEditSync ? (Module.taEditSync(UTF8ToString(text)) ? 1 : 0) : 1; });

// Bytes of the UTF-8 sequence that starts with `lead` (1 for a stray byte: it counts alone).
std::size_t sequence_length(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// The keys that turn `before` into `after`: a Backspace for each character after their common
// start, then the rest of `after` as typed text.
void queue_change(const std::string& before, const std::string& after) {
    std::size_t same = 0;
    while (same < before.size() && same < after.size()) {
        const std::size_t n = sequence_length(static_cast<unsigned char>(before[same]));
        if (before.compare(same, n, after, same, n) != 0) break;
        same += n;
    }
    for (std::size_t at = same; at < before.size(); at += sequence_length(static_cast<unsigned char>(before[at])))
        keys.queued.push_back({KeyPress::Kind::Backspace, {}});
    if (same < after.size()) keys.queued.push_back({KeyPress::Kind::Text, after.substr(same)});
}

Vec2 to_pixels(double x, double y) {   // CSS pixels, y down -> drawable pixels, y up
    return {float(x) * keys.pixels.x / keys.points.x, keys.pixels.y - float(y) * keys.pixels.y / keys.points.y};
}

}  // namespace

void apply(World& world, bool feed) {
    keys.world = &world;
    std::vector<KeyPress> queued;
    queued.swap(keys.queued);
    if (!feed) return;
    for (const KeyPress& k : queued) send_key(world, k);
}

void follow(World& world, bool feed, Vec2 points, Vec2 pixels) {
    keys.world = &world;
    keys.points = {std::max(points.x, 1.f), std::max(points.y, 1.f)};
    keys.pixels = pixels;
    const InputField* field = feed ? focused_field(world) : nullptr;
    if (field != keys.editing) {
        if (keys.editing) page_edit_end();
        keys.editing = field;
        if (field) {
            keys.value = field->text;
            page_edit_start(field->text.c_str());
        }
        return;
    }
    // The field keeps its own rules (its length, no control characters): the input shows what it kept.
    if (field && field->text != keys.value && page_edit_sync(field->text.c_str())) keys.value = field->text;
}

}  // namespace engine::gfx::page_keys

using engine::gfx::page_keys::keys;

// What the page's script calls between frames.
extern "C" {
// The hidden input's whole value, after each change.
EMSCRIPTEN_KEEPALIVE void ta_keys_text(const char* value) {
    if (!keys.editing || !value) return;
    const std::string now = value;
    engine::gfx::page_keys::queue_change(keys.value, now);
    keys.value = now;
}
// Enter (0) and Escape (1) pressed in the hidden input.
EMSCRIPTEN_KEEPALIVE void ta_keys_press(int which) {
    using Kind = engine::KeyPress::Kind;
    keys.queued.push_back({which == 0 ? Kind::Enter : Kind::Escape, {}});
}
// Whether a tap at this point of the canvas (CSS pixels from its top left) lands on a text field:
// the page focuses its input within the tap itself, which a phone needs to open its keyboard.
EMSCRIPTEN_KEEPALIVE int ta_field_at(double x, double y) {
    if (!keys.world) return 0;
    const std::vector<engine::UiElement> all = engine::layout_ui(*keys.world, keys.pixels);
    const engine::Object* handler = engine::pointer_handler(engine::hit_test(all, engine::gfx::page_keys::to_pixels(x, y)));
    const auto* field = handler ? handler->get<engine::InputField>() : nullptr;
    return field && field->interactable ? 1 : 0;
}
// The named object's rectangle on screen, CSS pixels from the canvas's top left (left, top, right,
// bottom), or null when it is not laid out: for the page's tests to tap what a player would.
EMSCRIPTEN_KEEPALIVE const float* ta_widget_rect(const char* name) {
    if (!keys.world || !name) return nullptr;
    for (const engine::UiElement& e : engine::layout_ui(*keys.world, keys.pixels)) {
        if (e.object->name != name || !e.object->active_in_hierarchy()) continue;
        const float sx = keys.points.x / keys.pixels.x, sy = keys.points.y / keys.pixels.y;
        keys.rect[0] = e.rect.min.x * sx;
        keys.rect[1] = (keys.pixels.y - e.rect.max.y) * sy;
        keys.rect[2] = e.rect.max.x * sx;
        keys.rect[3] = (keys.pixels.y - e.rect.min.y) * sy;
        return keys.rect;
    }
    return nullptr;
}
}
#endif
