// The autopilot on the main menu: types the name (if one was given) and presses play, once per
// visit of the menu, one finger event a frame.
#include "content/autoplay_steps.h"
#include "content/scene_menu.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "frontend/MAIN.h"

namespace content {

bool Menu_Pilot::step(engine::World& world, const ContentOptions& options) {
    const MAIN* menu = world.find_first<MAIN>();
    if (!menu || !menu->started()) {
        // Every menu is seen before its creation step, so this also forgets the menus of a
        // previous world, whose ids a new world hands out again.
        visited = {};
        finger.clear();
        return false;
    }
    if (menu->id() != visited) {
        visited = menu->id();
        finger.clear();
        if (options.name && !finger.type_into(world, menu_names::kNameField, *options.name))
            engine::log_line("autoplay: cannot type the name into the menu");
        if (!finger.tap_button(world, menu_names::kPlay)) engine::log_line("autoplay: cannot press play");
    }
    if (finger.idle()) return false;
    finger.feed(world);
    return true;
}

}  // namespace content
