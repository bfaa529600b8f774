/*
 * Keeps a pair of mute callbacks in the world and builds the button that shows and flips them. The
 * switch has to be set before add_sound_button runs, or no button is made. A click only calls
 * toggle; the caption follows when Sound_Button::update next reads muted.
 */
#include "content/sound_switch.h"

#include "content/widget_kit.h"
#include "engine/core/world.h"
#include "engine/ui/widgets.h"

namespace content {

namespace {

struct LentSwitch {   // the world's subsystem that holds the lent switch
    explicit LentSwitch(engine::World&) {}
    SoundSwitch sound;
};

SoundSwitch& current(engine::World& world) { return world.system<LentSwitch>().sound; }

}  // namespace

void set_sound_switch(engine::World& world, SoundSwitch sound) { current(world) = std::move(sound); }

bool has_sound_switch(const engine::World& world) {
    const LentSwitch* lent = world.find_system<LentSwitch>();
    // Both callbacks are required, because calling an empty std::function throws.
    return lent && lent->sound.muted && lent->sound.toggle;
}

void add_sound_button(engine::World& w, engine::Object& parent, engine::Vec2 anchor, engine::Vec2 pivot,
                      engine::Vec2 pos, engine::Vec2 size) {
    if (!has_sound_switch(w)) return;
    engine::Object& b = caption_button(w, parent, "Sound_Btn", current(w).muted() ? Sound_Button::kOff : Sound_Button::kOn,
                                       anchor, pivot, pos, size, {0.3f, 0.32f, 0.42f, 1.f}, [&w] {
                                           // Asked again at click time, since the switch can be
                                           // taken back after the button was built.
                                           if (has_sound_switch(w)) current(w).toggle();
                                       });
    b.add<Sound_Button>();
}

void Sound_Button::update() {
    engine::World& w = world();
    if (!has_sound_switch(w)) return;
    auto* caption = object().get_in_children<engine::Text>();
    if (caption) caption->text = current(w).muted() ? kOff : kOn;
}

}  // namespace content
