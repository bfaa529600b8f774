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
    return SoundId(sounds_.size() - 1);
}

SoundId Mixer::find(const std::string& name) const {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < sounds_.size(); ++i)
        if (sounds_[i].name == name) return SoundId(i);
    return kNoSound;
}

void Mixer::play(SoundId id, float gain) {
    std::lock_guard lock(mutex_);
    if (id < 0 || std::size_t(id) >= sounds_.size()) return;
    ++sounds_[std::size_t(id)].asked;
    if (muted_ || gain <= 0.f) return;
    pending_.emplace_back(id, gain);
}

void Mixer::set_muted(bool muted) {
    std::lock_guard lock(mutex_);
    muted_ = muted;
    if (muted) {
        voices_.clear();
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

void Mixer::start_voice(SoundId id, float gain) {
    Sound& s = sounds_[std::size_t(id)];
    const auto spacing = int64_t(s.limits.min_interval * kSampleRate);
    if (s.last_start >= 0 && frames_mixed_ - s.last_start < spacing) return;
    // Over the clip's own limit or the mixer's: the oldest copy gives way.
    auto oldest = voices_.end();
    int same = 0;
    for (auto it = voices_.begin(); it != voices_.end(); ++it) {
        if (it->id != id) continue;
        ++same;
        if (oldest == voices_.end() || it->started < oldest->started) oldest = it;
    }
    if (same >= std::max(1, s.limits.max_voices)) voices_.erase(oldest);
    else if (voices_.size() >= std::size_t(kMaxVoices)) voices_.erase(voices_.begin());
    voices_.push_back({id, 0, std::min(gain, 1.f), frames_mixed_});
    s.last_start = frames_mixed_;
    ++s.heard;
    if (!s.first_heard) s.first_heard = frames_mixed_;
}

void Mixer::mix(int16_t* out, int frames, int channels) {
    if (frames <= 0 || channels <= 0) return;
    std::lock_guard lock(mutex_);
    for (const auto& [id, gain] : pending_) start_voice(id, gain);
    pending_.clear();
    accum_.assign(std::size_t(frames), 0.f);
    for (Voice& v : voices_) {
        const std::vector<float>& samples = sounds_[std::size_t(v.id)].clip.samples;
        const std::size_t n = std::min(std::size_t(frames), samples.size() - std::min(v.pos, samples.size()));
        for (std::size_t i = 0; i < n; ++i) accum_[i] += samples[v.pos + i] * v.gain;
        v.pos += n;
    }
    std::erase_if(voices_, [&](const Voice& v) { return v.pos >= sounds_[std::size_t(v.id)].clip.samples.size(); });
    for (int f = 0; f < frames; ++f) {
        // A soft knee instead of a hard clip when many sounds meet.
        const float x = accum_[std::size_t(f)] * kMaster;
        const float y = std::abs(x) < 0.8f ? x : std::copysign(0.8f + 0.2f * std::tanh((std::abs(x) - 0.8f) / 0.2f), x);
        const auto sample = int16_t(std::lround(std::clamp(y, -1.f, 1.f) * 32767.f));
        for (int c = 0; c < channels; ++c) out[std::size_t(f) * std::size_t(channels) + std::size_t(c)] = sample;
    }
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
    return {{"muted", muted_}, {"rate", kSampleRate}, {"frames_mixed", frames_mixed_}, {"sounds", sounds}};
}

}  // namespace engine::audio
