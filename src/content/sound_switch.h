#pragma once
// The sound's on/off switch as the scenes see it. The windowed program lends it to its world
// before the first scene is built and takes it back (an empty switch) before it lets the world
// go; the world keeps it as a subsystem. Headless runs have none, so their scenes carry no sound
// button and stay exactly as they are.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Object;
class World;
}  // namespace engine

namespace content {

struct SoundSwitch {
    std::function<bool()> muted;
    std::function<void()> toggle;
};

void set_sound_switch(engine::World& world, SoundSwitch sound);   // an empty switch takes it away again
bool has_sound_switch(const engine::World& world);

// The small "SOUND ON" / "SOUND OFF" button, when there is a switch; nothing otherwise.
void add_sound_button(engine::World& w, engine::Object& parent, engine::Vec2 anchor, engine::Vec2 pivot,
                      engine::Vec2 pos, engine::Vec2 size);

// Keeps the button's caption in step with the switch, whichever way it was flipped (M or a tap).
class Sound_Button : public engine::Component {
public:
    static constexpr const char* kOn = "SOUND ON";
    static constexpr const char* kOff = "SOUND OFF";

    void update() override;
    const char* type_name() const override { return "Sound_Button"; }
};

}  // namespace content
