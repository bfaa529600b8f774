/*
 * Mixes a table of tones into one buffer of mono samples. synthesize() sizes the buffer to the
 * latest tone end, render() adds each tone at its own offset, and a last pass clamps the sum.
 * render() never grows the buffer, so the sizing must come first and round delay and length
 * exactly as render() does.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace engine::audio {

namespace {

constexpr float kTwoPi = 2.f * std::numbers::pi_v<float>;
constexpr float kFadeOut = 0.003f;   // seconds: every tone ends at zero, without a click

float wave_at(Wave w, float phase) {   // phase in cycles, 0..1
    switch (w) {
    case Wave::Sine: return std::sin(kTwoPi * phase);
    case Wave::Square: return phase < 0.5f ? 0.6f : -0.6f;   // squares sound louder: evened out
    case Wave::Triangle: return 4.f * std::abs(phase - 0.5f) - 1.f;
    case Wave::Noise: return 0.f;
    }
    return 0.f;
}

void render(const Tone& t, std::vector<float>& out) {
    const int first = std::max(0, int(std::lround(t.delay * kSampleRate)));
    const int count = std::max(0, int(std::lround(t.length * kSampleRate)));
    uint32_t noise = 0x9E3779B9u;   // fixed seed: the same clip every run
    float phase = 0.f, low = 0.f;
    // Sweeping 440 to 880 Hz gives ratio 2, so halfway along the pitch is 440 * 2^0.5, about 622
    // Hz. If either end is zero or negative the ratio is 1 and the pitch stays at start_hz.
    const float ratio = t.start_hz > 0.f && t.end_hz > 0.f ? t.end_hz / t.start_hz : 1.f;
    for (int i = 0; i < count; ++i) {
        const float time = float(i) / kSampleRate;
        const float along = count > 1 ? float(i) / float(count - 1) : 0.f;
        const float hz = t.start_hz * std::pow(ratio, along);
        float v;
        if (t.wave == Wave::Noise) {
            noise = noise * 1664525u + 1013904223u;
            // The shift leaves 24 bits, which a float holds exactly; dividing by 2^23 gives 0 to
            // just under 2.
            const float white = float(noise >> 8) / float(1u << 23) - 1.f;
            const float k = 1.f - std::exp(-kTwoPi * hz / kSampleRate);   // one-pole low-pass
            low += k * (white - low);
            v = low * 1.6f;
        } else {
            // Summed step by step, since the pitch changes: the wave stays continuous through a
            // sweep.
            phase += hz / kSampleRate;
            phase -= std::floor(phase);
            v = wave_at(t.wave, phase);
        }
        // With an attack of 0 the first test fails at once, so nothing is divided by zero.
        float env = time < t.attack ? time / t.attack : std::exp(-t.decay * (time - t.attack));
        const float left = float(count - 1 - i) / kSampleRate;
        if (left < kFadeOut) env *= left / kFadeOut;
        out[std::size_t(first + i)] += v * env * t.volume;
    }
}

}  // namespace

Clip synthesize(std::span<const Tone> tones) {
    std::size_t total = 0;
    for (const Tone& t : tones)
        total = std::max(total, std::size_t(std::max(0L, std::lround(t.delay * kSampleRate)) +
                                            std::max(0L, std::lround(t.length * kSampleRate))));
    Clip clip;
    clip.samples.assign(total, 0.f);
    for (const Tone& t : tones) render(t, clip.samples);
    for (float& s : clip.samples) s = std::clamp(s, -1.f, 1.f);
    return clip;
}

}  // namespace engine::audio
