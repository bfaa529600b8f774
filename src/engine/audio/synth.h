#pragma once
// Sounds made in code: a clip is the sum of a few tones, each a waveform swept from one pitch to
// another under an attack-then-decay envelope. No sample files; the game describes its sounds
// as tables of tones and renders them once at start.
#include <span>
#include <vector>

namespace engine::audio {

inline constexpr int kSampleRate = 44100;

enum class Wave { Sine, Square, Triangle, Noise };

struct Tone {
    Wave wave = Wave::Sine;
    float start_hz = 440.f;   // pitch at the tone's start; for Noise the cut-off of its low-pass
    float end_hz = 440.f;     // pitch at its end, swept exponentially
    float delay = 0.f;        // seconds into the clip before the tone starts
    float length = 0.1f;      // seconds
    float attack = 0.004f;    // seconds of fade in (no click at the start)
    float decay = 10.f;       // exponential fall after the attack, per second
    float volume = 0.5f;      // peak, 0..1
};

// Mono samples in -1..1 at kSampleRate.
struct Clip {
    std::vector<float> samples;
    float seconds() const { return float(samples.size()) / float(kSampleRate); }
};

// Renders the tones into one clip as long as the last of them. Deterministic: the noise comes
// from the clip's own generator, never from the game's random numbers.
Clip synthesize(std::span<const Tone> tones);

}  // namespace engine::audio
