#pragma once
// The sound card, through SDL's audio: pulls the mixer's samples on SDL's audio thread. Only the
// windowed program opens it; headless runs never touch audio. Any SDL audio driver serves, the
// "disk" driver included (SDL_AUDIODRIVER=disk writes the stream to SDL_DISKAUDIOFILE).
//
//   engine::audio::Mixer mixer;
//   engine::gfx::AudioDevice device;
//   if (auto opened = device.open(mixer); !opened) log_line(...);   // the game plays on without sound
//   ...
//   device.close();   // before SDL is shut down
#include <string>

#include "engine/core/result.h"

namespace engine::audio {
class Mixer;
}

namespace engine::gfx {

class AudioDevice {
public:
    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    Status open(audio::Mixer& mixer);   // 44.1 kHz, 16-bit stereo
    void close();
    void pause(bool paused);   // the window went away: silence until it is back
    bool is_open() const { return device_ != 0; }
    const std::string& driver() const { return driver_; }   // SDL's name for it ("pulseaudio", "disk", ...)

private:
    unsigned device_ = 0;
    std::string driver_;
};

}  // namespace engine::gfx
