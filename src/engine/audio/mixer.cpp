/*
 * Turns requests for clips into 16-bit audio. play() only queues a request with its start frame;
 * mix() hands the due ones to start_voice, sums voices and music in a float stereo buffer, then
 * converts that for the output. Time is counted in mixed frames, so delays and spacing advance
 * only as mix() is called. One non-recursive mutex guards the shared state, so code already
 * holding it must not call a public method that locks.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace engine::audio {

namespace {
constexpr float kMaster = 0.6f;
}

SoundId Mixer::add(std::string name, Clip clip, ClipLimits limits) {
    std::lock_guard lock(mutex_);
    sounds_.push_back({std::move(name), std::move(clip), limits});
    // The id is an index, and it stays valid because sounds are only ever appended. Duplicate
    // names are accepted; find() returns the first.
    return SoundId(sounds_.size() - 1);
}

SoundId Mixer::find(const std::string& name) const {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < sounds_.size(); ++i)
        if (sounds_[i].name == name) return SoundId(i);
    return kNoSound;
}

void Mixer::play(SoundId id, float gain) { play(id, PlayOptions{gain}); }

void Mixer::play(SoundId id, const PlayOptions& how) {
    std::lock_guard lock(mutex_);
    if (id < 0 || std::size_t(id) >= sounds_.size()) return;
    // Counted before the mute and gain checks, so state() also shows requests that made no sound.
    ++sounds_[std::size_t(id)].asked;
    if (muted_ || how.gain <= 0.f) return;
    pending_.push_back({id, how, frames_mixed_ + int64_t(std::max(how.delay, 0.f) * kSampleRate)});
}

void Mixer::set_music(SoundId id, float level) {
    std::lock_guard lock(mutex_);
    music_ = id >= 0 && std::size_t(id) < sounds_.size() ? id : kNoSound;
    music_level_ = std::clamp(level, 0.f, 1.f);
    music_pos_ = 0;
}

void Mixer::set_music_on(bool on) {
    std::lock_guard lock(mutex_);
    music_on_ = on;
}

bool Mixer::music_on() const {
    std::lock_guard lock(mutex_);
    return music_on_;
}

void Mixer::set_muted(bool muted) {
    std::lock_guard lock(mutex_);
    muted_ = muted;
    if (muted) {
        voices_.clear();
        // Without this, a delayed sound asked for before the mute could still start after it.
        pending_.clear();
    }
}

bool Mixer::muted() const {
    std::lock_guard lock(mutex_);
    return muted_;
}

int64_t Mixer::frames_mixed() const {
    std::lock_guard lock(mutex_);
    return frames_mixed_;
}

void Mixer::start_voice(SoundId id, const PlayOptions& how) {
    Sound& s = sounds_[std::size_t(id)];
    const auto spacing = int64_t(s.limits.min_interval * kSampleRate);
    // A start that comes too soon is dropped, not postponed. Voices started in one mix() share the
    // same frame, so any spacing of a frame or more lets one copy through per buffer.
    if (s.last_start >= 0 && frames_mixed_ - s.last_start < spacing) return;
    // Over the clip's own limit or the mixer's: the oldest copy gives way.
    auto oldest = voices_.end();
    int same = 0;
    for (auto it = voices_.begin(); it != voices_.end(); ++it) {
        if (it->id != id) continue;
        ++same;
        if (oldest == voices_.end() || it->started < oldest->started) oldest = it;
    }
    // The limit is at least 1, so reaching it means a copy was found and oldest is valid. In the
    // other case the first voice is the oldest, as voices are appended and erasing keeps their
    // order.
    if (same >= std::max(1, s.limits.max_voices)) voices_.erase(oldest);
    else if (voices_.size() >= std::size_t(kMaxVoices)) voices_.erase(voices_.begin());
    // Constant power across the speakers: centred, each side carries 1/sqrt(2) of the gain.
    const float gain = std::min(how.gain, 1.f);
    // Maps pan -1..1 to an angle of 0..90 degrees. Pan 0 gives 45 degrees, and with the factor
    // 1.414 each side gets the full gain; pan 1 gives the right side 1.414 times the gain and the
    // left about 0.
    const float angle = (std::clamp(how.pan, -1.f, 1.f) + 1.f) * 0.25f * 3.14159265f;
    voices_.push_back({id, 0.0, std::clamp(how.pitch, 0.25f, 4.f), gain * std::cos(angle) * 1.41421356f,
                       gain * std::sin(angle) * 1.41421356f, frames_mixed_});
    s.last_start = frames_mixed_;
    ++s.heard;
    if (!s.first_heard) s.first_heard = frames_mixed_;
}

void Mixer::mix(int16_t* out, int frames, int channels) {
    if (frames <= 0 || channels <= 0) return;
    std::lock_guard lock(mutex_);
    // What is due by the end of this buffer starts now: a delay is kept to a buffer's length.
    std::erase_if(pending_, [&](const Pending& p) {
        // With 1000 frames mixed and a buffer of 512, a request for frame 1511 starts now and one
        // for 1512 waits.
        if (p.at >= frames_mixed_ + frames) return false;
        start_voice(p.id, p.how);
        return true;
    });
    accum_.assign(std::size_t(frames) * 2, 0.f);
    float loudest = 0.f;
    for (Voice& v : voices_) {
        const std::vector<float>& samples = sounds_[std::size_t(v.id)].clip.samples;
        loudest = std::max(loudest, std::max(v.left, v.right));
        for (int i = 0; i < frames; ++i) {
            const auto at = std::size_t(v.pos);
            // Interpolation needs the following sample, so a voice ends at the last one. Setting
            // pos to the size lets the erase below remove it; an empty clip ends here at once.
            if (at + 1 >= samples.size()) {
                v.pos = double(samples.size());
                break;
            }
            const float t = float(v.pos - double(at));
            // Position 10.25 blends three quarters of sample 10 with one quarter of sample 11.
            const float x = samples[at] + (samples[at + 1] - samples[at]) * t;
            accum_[std::size_t(i) * 2] += x * v.left;
            accum_[std::size_t(i) * 2 + 1] += x * v.right;
            v.pos += v.pitch;
        }
    }
    std::erase_if(voices_, [&](const Voice& v) { return v.pos + 1.0 >= double(sounds_[std::size_t(v.id)].clip.samples.size()); });
    if (music_ != kNoSound && music_on_ && !muted_) {
        const std::vector<float>& loop = sounds_[std::size_t(music_)].clip.samples;
        // Down under a sound quickly, back up slowly.
        const float want = loudest > 0.2f ? 0.35f : 1.f;
        // The step is per frame: the dip from 1 to 0.35 takes about 0.03 s and the way back about
        // 0.39 s. The max and min below stop it at the target.
        const float step = want < duck_ ? 1.f / (0.05f * kSampleRate) : 1.f / (0.6f * kSampleRate);
        for (int i = 0; i < frames && !loop.empty(); ++i) {
            duck_ = want < duck_ ? std::max(want, duck_ - step) : std::min(want, duck_ + step);
            const float x = loop[music_pos_] * music_level_ * duck_;
            music_pos_ = (music_pos_ + 1) % loop.size();
            accum_[std::size_t(i) * 2] += x;
            accum_[std::size_t(i) * 2 + 1] += x;
        }
    }
    for (int f = 0; f < frames; ++f) {
        int16_t side[2];
        for (int c = 0; c < 2; ++c) {
            // A soft knee instead of a hard clip when many sounds meet.
            const float x = accum_[std::size_t(f) * 2 + std::size_t(c)] * kMaster;
            // Values below 0.8 pass unchanged; above that tanh bends them towards 1, so 1.0
            // becomes about 0.95.
            const float y = std::abs(x) < 0.8f ? x : std::copysign(0.8f + 0.2f * std::tanh((std::abs(x) - 0.8f) / 0.2f), x);
            side[c] = int16_t(std::lround(std::clamp(y, -1.f, 1.f) * 32767.f));
        }
        int16_t* frame = out + std::size_t(f) * std::size_t(channels);
        if (channels == 1) frame[0] = int16_t((int(side[0]) + int(side[1])) / 2);
        else
            for (int c = 0; c < channels; ++c) frame[c] = side[c % 2];
    }
    // Advanced last, so voices started in this call are stamped with the buffer's first frame. It
    // also advances while muted.
    frames_mixed_ += frames;
}

nlohmann::json Mixer::state() const {
    std::lock_guard lock(mutex_);
    nlohmann::json sounds = nlohmann::json::object();
    for (const Sound& s : sounds_) {
        nlohmann::json entry = {{"asked", s.asked}, {"heard", s.heard}};
        entry["first_heard_frame"] = s.first_heard ? nlohmann::json(*s.first_heard) : nlohmann::json(nullptr);
        sounds[s.name] = entry;
    }
    return {{"muted", muted_}, {"music", music_on_ && music_ != kNoSound}, {"rate", kSampleRate},
            {"frames_mixed", frames_mixed_}, {"sounds", sounds}};
}

}  // namespace engine::audio
