#pragma once
// The game's sounds: what each one is made of, and which moment plays it. Presentation only:
// the cues listen to the match's moments and the UI's clicks and change nothing they see.
//
//   engine::audio::Mixer mixer;
//   content::SoundCues cues(mixer);     // renders the clips and starts listening
//   ...each frame: cues.follow(world);  // where the human's runner is, for the blasts' loudness
//
// Each sound sits between the speakers where it is on screen (left or right of the human's
// runner) and is quieter further away; trail blasts are heard only near the human's runner, soft,
// each a little higher or lower, a few a second at most; the human's own death is the loudest
// sound of a match and the game-over jingle waits for it to fade; the clock ticks in each of the
// last ten seconds, louder and higher each time; a quiet music loop plays under it all (menu and
// match) and dips under the other sounds.
#include <cstdint>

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
inline constexpr const char* kMusic = "music";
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
    // Place between the speakers of a moment `dx` arena units right (+x) of the listener.
    static float pan_at(float dx);
    // The tick with `seconds_left` on the clock (10 down to 1): louder and higher as it nears 0.
    static engine::audio::PlayOptions tick_at(int seconds_left);

    static constexpr float kBlastRange = 14.f;     // arena units: trail blasts further off are not heard
    static constexpr float kBlastsPerSecond = 6.f;
    static constexpr float kMusicLevel = 0.16f;

private:
    void play_near(engine::audio::SoundId id, engine::Vec3 at, float gain, float pitch = 1.f) const;

    engine::audio::Mixer& mixer_;
    engine::audio::SoundId pickup_, blast_, runner_death_, human_death_, button_, tick_, time_up_, game_over_, music_;
    uint32_t pitch_seed_ = 0x2545F491u;   // the blasts' pitch: the sound's own numbers, never the game's
    double human_death_at_ = -1.0;        // wall seconds, for the jingle's wait
    float human_death_seconds_ = 0.f;
    engine::Vec3 listener_{0.f};
    bool has_listener_ = false;
};

}  // namespace content
