/*
 * Finds a widget by name, queues a tap or typing, and runs world frames until the script is empty.
 * Events are fed before each step, so the frame sees them. Success is read from what the frames
 * left behind: the world's last click, or the script's count of typings.
 */
#include "engine/ui/ui_actions.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/scripted_input.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

namespace engine {

namespace {

void run(World& world, ScriptedInput& script, float dt) {
    while (!script.idle()) {
        script.feed(world);
        world.step(dt);
    }
}

}  // namespace

bool press_button(World& world, std::string_view object_name, float dt) {
    Object* target = nullptr;
    for (Object* o : world.all_objects())
        if (o->name == object_name && o->active_in_hierarchy() && o->get<Button>()) {
            target = o;
            break;
        }
    if (!target) {
        log_line("no active button " + std::string(object_name));
        return false;
    }
    // A handle is kept across the frames because the click may destroy the button.
    const ObjectRef ref = target->ref();
    ScriptedInput script;
    if (!script.tap_button(world, object_name)) return false;
    run(world, script, dt);
    const UiClick click = last_click(world);
    // The frame must match too, so an older click on the same button does not count.
    return click.button == ref && click.frame == world.time().frame;
}

bool type_text(World& world, std::string_view object_name, std::string_view text, float dt) {
    ScriptedInput script;
    if (!script.type_into(world, object_name, text)) return false;
    run(world, script, dt);
    return script.typed() == 1;
}

}  // namespace engine
