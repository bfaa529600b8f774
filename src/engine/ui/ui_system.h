#pragma once
// The UI of a world: layout of every widget in window pixels, hit testing, and the dispatch that
// turns the primary pointer into clicks and focus.
//
// Draw order is hierarchy order: scenes in load order, their root objects in creation order,
// children after their parent and later siblings above earlier ones. The topmost raycast target
// under the pointer gets the press; the nearest Button or InputField on it or above it in the
// hierarchy handles it. A Button clicks when the pointer went down and came up over the same
// handler (a finger tap); the click runs in the frame the pointer went up, after the components'
// update().
#include <cstdint>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/handles.h"
#include "engine/ui/ui_rect.h"

namespace engine {

class World;
class Object;
class InputField;

struct UiElement {
    const Object* object;
    ScreenRect rect;      // window pixels, y up
    float scale;          // window pixels per reference pixel here (canvas and local scales)
};

// ---- layout and hit testing (pure: read the world as it is now)
std::vector<UiElement> layout_ui(const World& world, Vec2 screen_px);   // bottom first
std::vector<UiElement> layout_ui(World& world);  // at the input's screen size
const Object* hit_test(const std::vector<UiElement>& elements, Vec2 point);   // topmost target or null
const Object* pointer_handler(const Object* target);  // nearest Button/InputField on target or above it

// ---- the dispatch
// Installs the world's pointer dispatch (once; later calls do nothing). Canvas and UiRect do it
// when they start, so a world with widgets always has it.
void attach_ui(World& world);

InputField* focused_field(World& world);        // active and focused, else null
void focus_field(World& world, InputField* field);  // null: unfocus (ends the edit)

struct UiClick {
    ObjectRef button;
    uint64_t frame = 0;
};
UiClick last_click(World& world);               // the last button that clicked, and when

// Every button click of every world, raised just before the button's own handler runs (the click
// sound listens). With no listener it costs one check.
Event<const Object&>& button_clicks();

}  // namespace engine
