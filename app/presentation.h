#pragma once
// The windowed program's presentation around the game: the settings file, the sound, the sound
// switch of the scenes, the first-match hint and the window's remembered size. Headless runs never
// make one, so they stay silent and read or write no settings.
#include <string>

#include <nlohmann/json.hpp>

#include "content/first_match_hint.h"
#include "platform/settings.h"
#include "content/sound_cues.h"
#include "engine/audio/mixer.h"
#include "engine/gfx/audio_device.h"
#include "engine/gfx/window.h"
#include "options.h"
#include "screenshot_key.h"

namespace engine {
class World;
}

inline constexpr const char* kCannotSaveNotice = "Progress cannot be saved right now.";

class Presentation {
public:
    // Before the first scene is built; lends `world` the sound switch until it is destroyed, so
    // it must go before the world does.
    Presentation(const Options& options, engine::World& world);
    ~Presentation();
    Presentation(const Presentation&) = delete;
    Presentation& operator=(const Presentation&) = delete;

    engine::gfx::WindowOptions window_options() const;   // --window, else the remembered size
    void start(engine::gfx::Window& window);             // the sound device and the M key
    // With this frame's input fed, before the world steps: the hint watches for the first drag.
    void before_step(engine::World& world, engine::gfx::Window& window, float dt);
    void after_render(const engine::World& world, engine::gfx::Window& window);   // an F12 picture
    void finish(const engine::gfx::Window& window);      // remembers the size; closes the sound device
    // What --dump-state adds for a window: "audio" (the device, the mute, each sound's plays) and
    // "window" (vsync, the frames shown and their time, the frames in which the font baked).
    nlohmann::json state() const;

private:
    void toggle_mute();
    void toggle_music();
    void save();

    Options options_;
    engine::World& world_;
    std::string path_;
    platform::Settings settings_;
    platform::Settings saved_;
    engine::audio::Mixer mixer_;
    content::SoundCues cues_{mixer_};
    engine::gfx::AudioDevice device_;
    content::FirstMatchHint hint_;
    ScreenshotKey screenshots_;
    nlohmann::json window_;
    std::string notice_;   // the notice shown over the game, if any
    bool steering_ = false;
};
