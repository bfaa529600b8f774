#pragma once
// The game's sounds: what each one is made of, and which moment plays it. Presentation only:
// the cues listen to the match's moments and the UI's clicks and change nothing they see.
//
//   engine::audio::Mixer mixer;
//   content::SoundCues cues(mixer);     // renders the clips and starts listening
//   ...each frame: cues.follow(world);  // where the human's runner is, for the blasts' loudness
//
// A trail blast far from the human's runner is quieter than one beside it; the clock ticks in
// each of the last ten seconds.
#include "engine/audio/mixer.h"
#include "engine/core/math.h"

namespace engine {
class World;
}

namespace content {

namespace sound_names {
inline constexpr const char* kPickup = "pickup";
inline constexpr const char* kBlast = "segment_blast";
inline constexpr const char* kRunnerDeath = "runner_death";
inline constexpr const char* kHumanDeath = "human_death";
inline constexpr const char* kButton = "button";
inline constexpr const char* kTick = "tick";
inline constexpr const char* kTimeUp = "result_time_up";
inline constexpr const char* kGameOver = "result_game_over";
}  // namespace sound_names

class SoundCues {
public:
    static constexpr int kTickSeconds = 10;   // the clock ticks while it shows this or less

    explicit SoundCues(engine::audio::Mixer& mixer);
    ~SoundCues();
    SoundCues(const SoundCues&) = delete;
    SoundCues& operator=(const SoundCues&) = delete;

    void follow(const engine::World& world);   // the listener: the human's runner, while there is one

    // Loudness of a moment this far from the listener: full beside it, a whisper across the arena.
    static float gain_at_distance(float distance);

private:
    void play_near(engine::audio::SoundId id, engine::Vec3 at, float gain) const;

    engine::audio::Mixer& mixer_;
    engine::audio::SoundId pickup_, blast_, runner_death_, human_death_, button_, tick_, time_up_, game_over_;
    engine::Vec3 listener_{0.f};
    bool has_listener_ = false;
};

}  // namespace content
