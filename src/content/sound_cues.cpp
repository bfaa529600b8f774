#include "content/sound_cues.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <optional>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/ui_system.h"
#include "match/match_events.h"
#include "match/match_view.h"

namespace content {

namespace {

using engine::audio::ClipLimits;
using engine::audio::Tone;
using engine::audio::Wave;

constexpr float kNear = 6.f;     // arena units: as loud as it gets within this
constexpr float kFar = 45.f;     // and at its quietest beyond this
constexpr float kFarGain = 0.12f;
constexpr float kNoListenerGain = 0.5f;
constexpr float kPanSpan = 12.f;  // arena units right of the listener that sound fully right
constexpr float kJingleOverlap = 0.15f;   // seconds the jingle may start before the death fades

double wall_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The music: four bars of soft chords over a low line, 8 s, looped. Every tone fades within its
// bar, so the loop's seam is silent.
engine::audio::Clip music_loop() {
    std::vector<Tone> tones;
    const float chords[4][3] = {{220.f, 261.6f, 329.6f}, {174.6f, 220.f, 261.6f}, {130.8f, 196.f, 261.6f}, {196.f, 246.9f, 293.7f}};
    const float bass[4] = {110.f, 87.3f, 65.4f, 98.f};
    for (int bar = 0; bar < 4; ++bar) {
        const float at = float(bar) * 2.f;
        for (float hz : chords[bar]) tones.push_back({Wave::Triangle, hz, hz, at, 1.95f, 0.35f, 1.1f, 0.16f});
        tones.push_back({Wave::Sine, bass[bar], bass[bar], at, 0.9f, 0.02f, 2.2f, 0.35f});
        tones.push_back({Wave::Sine, bass[bar] * 1.5f, bass[bar] * 1.5f, at + 1.f, 0.95f, 0.02f, 2.2f, 0.22f});
        // A light pulse on the beats.
        for (int beat = 0; beat < 4; ++beat)
            tones.push_back({Wave::Noise, 5000.f, 3000.f, at + 0.5f * float(beat), 0.05f, 0.001f, 60.f, beat % 2 ? 0.05f : 0.08f});
    }
    engine::audio::Clip c = engine::audio::synthesize(tones);
    c.samples.resize(std::size_t(8 * engine::audio::kSampleRate), 0.f);
    return c;
}

engine::audio::Clip clip(std::initializer_list<Tone> tones) { return engine::audio::synthesize(tones); }

}  // namespace

SoundCues::SoundCues(engine::audio::Mixer& mixer) : mixer_(mixer) {
    using namespace sound_names;
    // A bright two-note chime.
    pickup_ = mixer.add(kPickup, clip({{Wave::Triangle, 988.f, 988.f, 0.f, 0.07f, 0.003f, 12.f, 0.5f},
                                       {Wave::Triangle, 1480.f, 1480.f, 0.055f, 0.16f, 0.003f, 14.f, 0.5f}}),
                        ClipLimits{3, 0.03f});
    // A soft puff with a low thump: heard five times a second per runner, so short and quiet.
    blast_ = mixer.add(kBlast, clip({{Wave::Noise, 2400.f, 300.f, 0.f, 0.16f, 0.002f, 20.f, 0.45f},
                                     {Wave::Sine, 130.f, 60.f, 0.f, 0.12f, 0.002f, 22.f, 0.35f}}),
                       ClipLimits{2, 1.f / kBlastsPerSecond});
    // A crack and a falling buzz.
    runner_death_ = mixer.add(kRunnerDeath, clip({{Wave::Noise, 4000.f, 250.f, 0.f, 0.34f, 0.001f, 9.f, 0.7f},
                                                  {Wave::Square, 260.f, 60.f, 0.f, 0.3f, 0.002f, 8.f, 0.3f}}),
                              ClipLimits{4, 0.04f});
    // The big one: a long rumble under a falling tone, the loudest sound of a match.
    engine::audio::Clip death = clip({{Wave::Noise, 1800.f, 90.f, 0.f, 0.95f, 0.002f, 3.f, 1.f},
                                      {Wave::Sine, 170.f, 38.f, 0.f, 0.85f, 0.004f, 2.5f, 0.8f},
                                      {Wave::Square, 440.f, 110.f, 0.05f, 0.5f, 0.004f, 4.f, 0.3f}});
    human_death_seconds_ = death.seconds();
    human_death_ = mixer.add(kHumanDeath, std::move(death), ClipLimits{1, 0.f});
    button_ = mixer.add(kButton, clip({{Wave::Sine, 1250.f, 900.f, 0.f, 0.05f, 0.001f, 45.f, 0.45f}}),
                        ClipLimits{2, 0.02f});
    tick_ = mixer.add(kTick, clip({{Wave::Square, 1760.f, 1760.f, 0.f, 0.045f, 0.001f, 40.f, 0.9f},
                                   {Wave::Sine, 880.f, 880.f, 0.f, 0.06f, 0.001f, 30.f, 0.3f}}),
                      ClipLimits{1, 0.f});
    // Time up: a rising major arpeggio; game over: a falling minor one.
    time_up_ = mixer.add(kTimeUp, clip({{Wave::Triangle, 523.f, 523.f, 0.f, 0.3f, 0.004f, 5.f, 0.45f},
                                        {Wave::Triangle, 659.f, 659.f, 0.12f, 0.3f, 0.004f, 5.f, 0.45f},
                                        {Wave::Triangle, 784.f, 784.f, 0.24f, 0.3f, 0.004f, 5.f, 0.45f},
                                        {Wave::Triangle, 1047.f, 1047.f, 0.36f, 0.6f, 0.004f, 3.f, 0.5f}}),
                         ClipLimits{1, 0.f});
    game_over_ = mixer.add(kGameOver, clip({{Wave::Triangle, 659.f, 659.f, 0.f, 0.3f, 0.004f, 5.f, 0.45f},
                                            {Wave::Triangle, 523.f, 523.f, 0.15f, 0.3f, 0.004f, 5.f, 0.45f},
                                            {Wave::Triangle, 415.f, 415.f, 0.3f, 0.3f, 0.004f, 5.f, 0.45f},
                                            {Wave::Triangle, 330.f, 330.f, 0.45f, 0.7f, 0.004f, 3.f, 0.5f}}),
                           ClipLimits{1, 0.f});

    match_events::pickup_taken.subscribe(this, [this](const match_events::Runner_Moment& m) {
        play_near(pickup_, m.position, m.human_leader ? 1.f : 0.8f);
    });
    music_ = mixer.add(kMusic, music_loop(), ClipLimits{1, 0.f});
    mixer.set_music(music_, kMusicLevel);

    match_events::segment_blast.subscribe(this, [this](const match_events::Segment_Moment& m) {
        // Blasts happen all match long: only the ones by the human's runner are heard.
        if (!has_listener_ || glm::distance(m.position, listener_) > kBlastRange) return;
        pitch_seed_ = pitch_seed_ * 1664525u + 1013904223u;
        const float pitch = 0.85f + 0.3f * float(pitch_seed_ >> 8) / float(1u << 24);
        play_near(blast_, m.position, 0.22f, pitch);
    });
    match_events::runner_hit.subscribe(this, [this](const match_events::Runner_Moment& m) {
        // The human leader's hit is heard as its own death a moment later.
        if (!m.human_leader) play_near(runner_death_, m.position, 0.6f);
    });
    match_events::human_lost.subscribe(this, [this](const match_events::Runner_Moment&) {
        mixer_.play(human_death_);
        human_death_at_ = wall_seconds();
    });
    match_events::clock_step.subscribe(this, [this](int32_t seconds_left) {
        if (seconds_left >= 1 && seconds_left <= kTickSeconds) mixer_.play(tick_, tick_at(seconds_left));
    });
    match_events::result_shown.subscribe(this, [this](match_events::Result r) {
        if (r == match_events::Result::Time_Up) {
            mixer_.play(time_up_);
            return;
        }
        // After the death's rumble, not over it.
        const double since = human_death_at_ < 0.0 ? 1e9 : wall_seconds() - human_death_at_;
        const float wait = std::max(0.f, human_death_seconds_ - kJingleOverlap - float(since));
        mixer_.play(game_over_, {.gain = 1.f, .pan = 0.f, .pitch = 1.f, .delay = wait});
    });
    engine::button_clicks().subscribe(this, [this](const engine::Object&) { mixer_.play(button_); });
}

SoundCues::~SoundCues() {
    match_events::pickup_taken.unsubscribe(this);
    match_events::segment_blast.unsubscribe(this);
    match_events::runner_hit.unsubscribe(this);
    match_events::human_lost.unsubscribe(this);
    match_events::clock_step.unsubscribe(this);
    match_events::result_shown.unsubscribe(this);
    engine::button_clicks().unsubscribe(this);
}

void SoundCues::follow(const engine::World& world) {
    const std::optional<match_view::Runner> human = match_view::read_human(world);
    has_listener_ = human.has_value();
    if (human) listener_ = human->position;
}

float SoundCues::pan_at(float dx) { return std::clamp(dx / kPanSpan, -1.f, 1.f) * 0.85f; }

engine::audio::PlayOptions SoundCues::tick_at(int seconds_left) {
    const float near_end = float(kTickSeconds - std::clamp(seconds_left, 1, kTickSeconds));   // 0..9
    return {.gain = 0.6f + 0.04f * near_end, .pan = 0.f, .pitch = 1.f + 0.06f * near_end, .delay = 0.f};
}

float SoundCues::gain_at_distance(float distance) {
    const float along = std::clamp((distance - kNear) / (kFar - kNear), 0.f, 1.f);
    return 1.f + (kFarGain - 1.f) * along;
}

void SoundCues::play_near(engine::audio::SoundId id, engine::Vec3 at, float gain, float pitch) const {
    const float g = has_listener_ ? gain_at_distance(glm::distance(at, listener_)) : kNoListenerGain;
    const float pan = has_listener_ ? pan_at(at.x - listener_.x) : 0.f;
    mixer_.play(id, {.gain = gain * g, .pan = pan, .pitch = pitch, .delay = 0.f});
}

}  // namespace content
