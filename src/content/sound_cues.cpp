#include "content/sound_cues.h"

#include <algorithm>
#include <initializer_list>

#include "engine/core/world.h"
#include "engine/ui/ui_system.h"
#include "match/Player_Control.h"
#include "match/match_events.h"

namespace content {

namespace {

using engine::audio::ClipLimits;
using engine::audio::Tone;
using engine::audio::Wave;

constexpr float kNear = 6.f;     // arena units: as loud as it gets within this
constexpr float kFar = 45.f;     // and at its quietest beyond this
constexpr float kFarGain = 0.12f;
constexpr float kNoListenerGain = 0.5f;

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
                       ClipLimits{3, 0.06f});
    // A crack and a falling buzz.
    runner_death_ = mixer.add(kRunnerDeath, clip({{Wave::Noise, 4000.f, 250.f, 0.f, 0.34f, 0.001f, 9.f, 0.7f},
                                                  {Wave::Square, 260.f, 60.f, 0.f, 0.3f, 0.002f, 8.f, 0.3f}}),
                              ClipLimits{4, 0.04f});
    // The big one: a long rumble under a falling tone.
    human_death_ = mixer.add(kHumanDeath, clip({{Wave::Noise, 1800.f, 90.f, 0.f, 0.95f, 0.002f, 3.5f, 0.8f},
                                                {Wave::Sine, 170.f, 38.f, 0.f, 0.85f, 0.004f, 3.f, 0.6f},
                                                {Wave::Square, 440.f, 110.f, 0.05f, 0.5f, 0.004f, 5.f, 0.22f}}),
                             ClipLimits{1, 0.f});
    button_ = mixer.add(kButton, clip({{Wave::Sine, 1250.f, 900.f, 0.f, 0.05f, 0.001f, 45.f, 0.45f}}),
                        ClipLimits{2, 0.02f});
    tick_ = mixer.add(kTick, clip({{Wave::Square, 1760.f, 1760.f, 0.f, 0.035f, 0.001f, 60.f, 0.35f}}),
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
    match_events::segment_blast.subscribe(this, [this](const match_events::Segment_Moment& m) {
        play_near(blast_, m.position, 0.6f);
    });
    match_events::runner_hit.subscribe(this, [this](const match_events::Runner_Moment& m) {
        // The human leader's hit is heard as its own death a moment later.
        if (!m.human_leader) play_near(runner_death_, m.position, 1.f);
    });
    match_events::human_lost.subscribe(this, [this](const match_events::Runner_Moment&) { mixer_.play(human_death_); });
    match_events::clock_step.subscribe(this, [this](int32_t seconds_left) {
        if (seconds_left >= 1 && seconds_left <= kTickSeconds) mixer_.play(tick_);
    });
    match_events::result_shown.subscribe(this, [this](match_events::Result r) {
        mixer_.play(r == match_events::Result::Time_Up ? time_up_ : game_over_);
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
    const auto* human = world.find_first<Player_Control>();
    has_listener_ = human != nullptr;
    if (human) listener_ = human->transform().position();
}

float SoundCues::gain_at_distance(float distance) {
    const float along = std::clamp((distance - kNear) / (kFar - kNear), 0.f, 1.f);
    return 1.f + (kFarGain - 1.f) * along;
}

void SoundCues::play_near(engine::audio::SoundId id, engine::Vec3 at, float gain) const {
    const float g = has_listener_ ? gain_at_distance(glm::distance(at, listener_)) : kNoListenerGain;
    mixer_.play(id, gain * g);
}

}  // namespace content
