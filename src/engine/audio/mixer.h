#pragma once
// Mixer: plays clips over one another into the sound card's buffer. The game thread asks for
// sounds with play(); the audio thread pulls samples with mix(). Knows nothing of SDL: the
// device in engine/gfx feeds it, and a test can call mix() itself.
//
//   Mixer mixer;
//   const SoundId pop = mixer.add("pickup", synthesize(tones));   // at start
//   mixer.play(pop);                                             // any frame
//   mixer.mix(buffer, frames, 2);                                 // audio thread
//
// A clip can limit how many copies of itself sound at once and how soon it may start again, so
// sixty trail blasts a second stay a crackle rather than a roar.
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
    void set_muted(bool muted);                // muting also silences what is sounding
    bool muted() const;

    // Fills `frames` frames of `channels` interleaved signed 16-bit samples.
    void mix(int16_t* out, int frames, int channels);

    // What has been asked of each clip, for the state dump: plays asked, plays heard, and the
    // frame of the mixed stream at which it first sounded.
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
        std::size_t pos;
        float gain;
        int64_t started;
    };
    void start_voice(SoundId id, float gain);   // with the lock held

    mutable std::mutex mutex_;
    std::vector<Sound> sounds_;
    std::vector<Voice> voices_;
    std::vector<std::pair<SoundId, float>> pending_;
    std::vector<float> accum_;
    bool muted_ = false;
    int64_t frames_mixed_ = 0;
};

}  // namespace engine::audio
