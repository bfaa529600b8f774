// Synthesized clips and the mixer, without a sound card: mix() is called as the device would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/audio/synth.h"

namespace {

using namespace engine::audio;

constexpr int kChannels = 2;

Clip beep(float seconds = 0.05f) { return synthesize(std::vector<Tone>{{Wave::Sine, 800.f, 800.f, 0.f, seconds, 0.002f, 5.f, 0.8f}}); }

std::vector<int16_t> mix(Mixer& m, int frames) {
    std::vector<int16_t> out(std::size_t(frames) * kChannels, 12345);
    m.mix(out.data(), frames, kChannels);
    return out;
}

int peak(const std::vector<int16_t>& s) {
    int p = 0;
    for (int16_t v : s) p = std::max(p, std::abs(int(v)));
    return p;
}

TEST(Synth, AClipLastsAsLongAsItsLastToneAndEndsInSilence) {
    const std::vector<Tone> tones = {{Wave::Noise, 3000.f, 200.f, 0.f, 0.1f, 0.001f, 10.f, 0.7f},
                                     {Wave::Square, 440.f, 110.f, 0.25f, 0.2f, 0.002f, 8.f, 0.3f},
                                     {Wave::Triangle, 660.f, 660.f, 0.05f, 0.1f, 0.002f, 8.f, 0.3f}};
    const Clip c = synthesize(tones);
    EXPECT_EQ(c.samples.size(), std::size_t(std::lround(0.45f * kSampleRate)));
    const auto [lo, hi] = std::minmax_element(c.samples.begin(), c.samples.end());
    EXPECT_GE(*lo, -1.f);
    EXPECT_LE(*hi, 1.f);
    EXPECT_GT(*hi, 0.2f);
    EXPECT_NEAR(c.samples.back(), 0.f, 1e-4f);
    // Between the first tones and the late one there is a gap of silence.
    EXPECT_EQ(c.samples[std::size_t(0.2f * kSampleRate)], 0.f);
    // The same description gives the same samples every time (no random numbers of the game).
    EXPECT_EQ(synthesize(tones).samples, c.samples);
}

TEST(Mixer, PlaysWhatIsAskedAndIsSilentOtherwise) {
    Mixer m;
    const SoundId id = m.add("beep", beep());
    EXPECT_EQ(m.find("beep"), id);
    EXPECT_EQ(m.find("nothing"), kNoSound);
    EXPECT_EQ(peak(mix(m, 512)), 0) << "nothing asked: silence, the buffer fully written";
    m.play(id);
    m.play(kNoSound);
    m.play(99);
    const std::vector<int16_t> sound = mix(m, 4096);
    EXPECT_GT(peak(sound), 8000);
    EXPECT_EQ(sound[0], sound[1]) << "both channels carry the same mix";
    EXPECT_EQ(peak(mix(m, 512)), 0) << "the clip has ended";
    const nlohmann::json st = m.state();
    EXPECT_EQ(st["sounds"]["beep"]["asked"], 1);
    EXPECT_EQ(st["sounds"]["beep"]["heard"], 1);
    EXPECT_EQ(st["sounds"]["beep"]["first_heard_frame"], 512);
    EXPECT_EQ(m.frames_mixed(), 512 + 4096 + 512);
}

TEST(Mixer, MutedPlaysAreCountedButNeverHeard) {
    Mixer m;
    const SoundId id = m.add("beep", beep(0.5f));
    m.play(id);
    EXPECT_GT(peak(mix(m, 256)), 0);
    m.set_muted(true);   // cuts what is sounding too
    EXPECT_EQ(peak(mix(m, 256)), 0);
    m.play(id);
    EXPECT_EQ(peak(mix(m, 4096)), 0);
    m.set_muted(false);
    EXPECT_EQ(peak(mix(m, 256)), 0) << "a sound asked while muted does not come back";
    EXPECT_EQ(m.state()["sounds"]["beep"]["asked"], 2);
    EXPECT_EQ(m.state()["sounds"]["beep"]["heard"], 1);
}

TEST(Mixer, ClipLimitsThinOutABurstOfPlays) {
    const struct {
        ClipLimits limits;
        int plays_per_mix;
        int mixes;
        int heard;
    } cases[] = {
        {{4, 0.f}, 10, 1, 10},      // all start; the oldest give way to the newest
        {{4, 0.1f}, 10, 1, 1},      // one per 0.1 s
        {{4, 0.1f}, 1, 20, 3},      // 20 mixes of 512 frames (0.23 s): starts at 0, 0.104 and 0.209 s
        {{1, 0.f}, 3, 2, 6},
    };
    for (const auto& c : cases) {
        Mixer m;
        const SoundId id = m.add("beep", beep(0.5f), c.limits);
        for (int i = 0; i < c.mixes; ++i) {
            for (int p = 0; p < c.plays_per_mix; ++p) m.play(id);
            mix(m, 512);
        }
        EXPECT_EQ(m.state()["sounds"]["beep"]["heard"], c.heard) << c.limits.max_voices << " " << c.limits.min_interval;
    }
}

TEST(Mixer, ManyLoudSoundsAtOnceStayInRange) {
    Mixer m;
    std::vector<SoundId> ids;
    for (int i = 0; i < 40; ++i) ids.push_back(m.add("s" + std::to_string(i), beep(0.2f)));
    for (SoundId id : ids) m.play(id, 1.f);
    const std::vector<int16_t> out = mix(m, 2048);
    EXPECT_LE(peak(out), 32767);
    EXPECT_GT(peak(out), 20000);
}

}  // namespace
