/*
 * Surrounds a windowed game with its saved settings, sound, hint and notices. The constructor
 * loads the settings, window_options turns them into the window's setup, and start hooks the
 * window's callbacks to this object, which must outlive their use. before_step then refreshes what
 * the window shows in each frame, and finish stores the size and gathers the figures that state
 * reports. Changes go into settings_, and save compares that with saved_ to decide whether to
 * write.
 */
#include "presentation.h"

#include "content/sound_switch.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "match/GAME_SUPER.h"
#include "match/match_view.h"
#include "platform/data_folder_files.h"

namespace {

// The keys steer while the human's runner is out on the arena; else they move through the buttons.
bool human_in_play(const engine::World& world) {
    const std::optional<match_view::Runner> human = match_view::read_human(world);
    return human && human->alive;
}

engine::Status write_picture(const std::string& path, std::span<const unsigned char> bytes) {
    const platform::Saved saved = platform::write_picture_file(path, bytes);
    return saved ? engine::Status::ok() : engine::Status::fail(saved.error);
}

}  // namespace

// The initialisers depend on the order in which the members are declared: path_, then settings_,
// then saved_. Because saved_ starts as a copy, nothing is written until a setting changes.
Presentation::Presentation(const Options& options, engine::World& world)
    : options_(options), world_(world), path_(platform::settings_path(!options.data_dir.empty() || !options.replay.empty())),
      settings_(platform::load_settings(path_)), saved_(settings_) {
    mixer_.set_muted(settings_.muted || options.mute);   // --mute for this run; the setting stays
    mixer_.set_music_on(settings_.music);
    content::set_sound_switch(world_, {[this] { return mixer_.muted(); }, [this] { toggle_mute(); }});
}

Presentation::~Presentation() {
    // The switch's two functions capture `this`, so they are taken back while the world is still
    // there to call them.
    content::set_sound_switch(world_, {});
    device_.close();
}

engine::gfx::WindowOptions Presentation::window_options() const {
    engine::gfx::WindowOptions w;
    // Tests and replays run without a window manager and must never wait for one.
    w.pause_when_away = !options_.autoplay && options_.replay.empty() && !options_.frames;
    w.capture_dir = options_.capture;
    w.write_file = write_picture;
    w.width = options_.window_w;
    w.height = options_.window_h;
    if (!options_.window_given && settings_.has_window_size()) {
        w.width = settings_.window_w;
        w.height = settings_.window_h;
    }
    return w;
}

void Presentation::start(engine::gfx::Window& window) {
    // A missing sound device is only logged, and the game goes on without it.
    if (const auto opened = device_.open(mixer_); !opened) engine::log_line("no sound: " + opened.error);
    window.on_mute = [this] { toggle_mute(); };
    window.on_music = [this] { toggle_music(); };
    window.on_pause = [this](bool paused) { device_.pause(paused); };
    window.steering = [this] { return steering_; };
    if (options_.replay.empty()) window.on_screenshot = [this] { screenshots_.press(); };
}

void Presentation::before_step(engine::World& world, engine::gfx::Window& window, float dt) {
    // Kept in a member because the window asks for it later through its `steering` callback.
    steering_ = human_in_play(world);
    cues_.follow(world);
    if (hint_.update(world, dt, settings_)) save();
    // A screenshot's banner takes the place of the hint, which has already been updated above and
    // so keeps its own time.
    if (const std::string& shot = screenshots_.shown(dt); !shot.empty())
        window.set_banner(shot, screenshots_.alpha());
    else
        window.set_banner(hint_.alpha() > 0.f ? content::FirstMatchHint::kText : "", hint_.alpha());
    // The game shows no failure, but a save that cannot happen is said, for as long as it is so.
    notice_ = GAME_SUPER::can_save() ? "" : kCannotSaveNotice;
    window.set_notice(notice_);
}

void Presentation::after_render(const engine::World& world, engine::gfx::Window& window) {
    screenshots_.after_render(world, window);
}

void Presentation::finish(const engine::gfx::Window& window) {
    const engine::gfx::WindowSize size = window.windowed_size();
    // A size with a zero side is not stored, which leaves the earlier one in place.
    if (size.width > 0 && size.height > 0) {
        settings_.window_w = size.width;
        settings_.window_h = size.height;
    }
    save();
    device_.close();
    const engine::gfx::FramesShown shown = window.frames_shown();
    // Copied here because state() is not given the window.
    window_ = {{"vsync", window.vsync_paced()}, {"frames_shown", shown.frames}, {"seconds_shown", shown.seconds},
               {"font_bakes", window.font_bakes()}};
}

nlohmann::json Presentation::state() const {
    nlohmann::json audio = mixer_.state();
    audio["device"] = device_.driver();
    // window_ is null until finish has run; before that only the notice is reported.
    nlohmann::json window = window_.is_object() ? window_ : nlohmann::json::object();
    window["notice"] = notice_;   // what a page's test reads; the window draws it at its top
    return {{"audio", audio}, {"window", window}};
}

void Presentation::toggle_mute() {
    mixer_.set_muted(!mixer_.muted());
    // Takes the mixer's state instead of flipping the setting. With --mute and a stored `muted` of
    // false, the first press turns the sound on and the setting stays false, so nothing is
    // written.
    settings_.muted = mixer_.muted();
    save();
}

void Presentation::toggle_music() {
    mixer_.set_music_on(!mixer_.music_on());
    settings_.music = mixer_.music_on();
    save();
}

void Presentation::save() {
    if (settings_ == saved_) return;
    // saved_ moves on only after a successful write, so a failed one is tried again at the next
    // save().
    if (platform::save_settings(path_, settings_)) saved_ = settings_;
}
