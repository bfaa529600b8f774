#include "content/sound_switch.h"

#include "content/widget_kit.h"
#include "engine/core/world.h"
#include "engine/ui/widgets.h"

namespace content {

namespace {
SoundSwitch& current() {
    static SoundSwitch sound;
    return sound;
}
}  // namespace

void set_sound_switch(SoundSwitch sound) { current() = std::move(sound); }
bool has_sound_switch() { return current().muted && current().toggle; }

void add_sound_button(engine::World& w, engine::Object& parent, engine::Vec2 anchor, engine::Vec2 pivot,
                      engine::Vec2 pos, engine::Vec2 size) {
    if (!has_sound_switch()) return;
    engine::Object& b = caption_button(w, parent, "Sound_Btn", current().muted() ? Sound_Button::kOff : Sound_Button::kOn,
                                       anchor, pivot, pos, size, {0.3f, 0.32f, 0.42f, 1.f}, [] {
                                           if (has_sound_switch()) current().toggle();
                                       });
    b.add<Sound_Button>();
}

void Sound_Button::update() {
    if (!has_sound_switch()) return;
    auto* caption = object().get_in_children<engine::Text>();
    if (caption) caption->text = current().muted() ? kOff : kOn;
}

}  // namespace content
