#pragma once
// Mixer: plays clips over one another into the sound card's buffer. The game thread asks for
// sounds with play(); the audio thread pulls samples with mix(). Knows nothing of SDL: the
// device in engine/gfx feeds it, and a test can call mix() itself.
//
//   Mixer mixer;
//   const SoundId pop = mixer.add("pickup", synthesize(tones));   // at start
//   mixer.play(pop);                                             // any frame
//   mixer.play(pop, {.gain = 0.5f, .pan = -0.3f, .pitch = 1.1f});  // left of centre, a little higher
//   mixer.mix(buffer, frames, 2);                                 // audio thread
//
// A clip can limit how many copies of itself sound at once and how soon it may start again, so
// sixty trail blasts a second stay a crackle rather than a roar. One clip may loop underneath as
// music, on its own switch; it ducks while other sounds play.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/audio/synth.h"

namespace engine::audio {

using SoundId = int;
inline constexpr SoundId kNoSound = -1;

// How one play sounds: its loudness, its place between the speakers (-1 left, 1 right), its
// pitch (a factor of the clip's speed) and how long after the ask it starts.
struct PlayOptions {
    float gain = 1.f;
    float pan = 0.f;
    float pitch = 1.f;
    float delay = 0.f;   // seconds
};

struct ClipLimits {
    int max_voices = 4;            // copies of this clip sounding at once; a new one ends the oldest
    float min_interval = 0.f;      // seconds between two starts; plays sooner are dropped
};

class Mixer {
public:
    static constexpr int kMaxVoices = 32;

    SoundId add(std::string name, Clip clip, ClipLimits limits = {});
    SoundId find(const std::string& name) const;   // kNoSound when unknown

    void play(SoundId id, float gain = 1.f);   // starts at the next mix; nothing when muted
    void play(SoundId id, const PlayOptions& how);
    // The loop under everything, at `level`; kNoSound for none. Its switch is apart from the mute.
    void set_music(SoundId id, float level);
    void set_music_on(bool on);
    bool music_on() const;
    void set_muted(bool muted);                // muting also silences what is sounding
    bool muted() const;

    // Fills `frames` frames of `channels` interleaved signed 16-bit samples.
    void mix(int16_t* out, int frames, int channels);

    // What has been asked of each clip, for the state dump: plays asked, plays heard, and the
    // frame of the mixed stream at which it first sounded; and whether the music is on.
    nlohmann::json state() const;
    int64_t frames_mixed() const;

private:
    struct Sound {
        std::string name;
        Clip clip;
        ClipLimits limits;
        int64_t last_start = -1;     // in frames mixed
        int asked = 0;
        int heard = 0;
        std::optional<int64_t> first_heard;
    };
    struct Voice {
        SoundId id;
        double pos;          // in the clip's samples; steps by the pitch
        float pitch;
        float left, right;   // gains after the pan
        int64_t started;
    };
    struct Pending {
        SoundId id;
        PlayOptions how;
        int64_t at;          // frame of the stream to start at
    };
    void start_voice(SoundId id, const PlayOptions& how);   // with the lock held

    mutable std::mutex mutex_;
    std::vector<Sound> sounds_;
    std::vector<Voice> voices_;
    std::vector<Pending> pending_;
    std::vector<float> accum_;   // left, right interleaved
    bool muted_ = false;
    int64_t frames_mixed_ = 0;
    SoundId music_ = kNoSound;
    float music_level_ = 0.f;
    bool music_on_ = true;
    std::size_t music_pos_ = 0;
    float duck_ = 1.f;           // the music's current dip under other sounds
};

}  // namespace engine::audio
