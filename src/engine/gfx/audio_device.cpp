#include "engine/gfx/audio_device.h"

#include <SDL.h>

#include "engine/audio/mixer.h"
#include "engine/audio/synth.h"

namespace engine::gfx {

namespace {

constexpr int kChannels = 2;
constexpr Uint16 kBufferFrames = 512;   // ~12 ms: a blast is heard with the frame that shows it

void SDLCALL fill(void* userdata, Uint8* stream, int bytes) {
    auto* mixer = static_cast<audio::Mixer*>(userdata);
    const int frames = bytes / int(sizeof(int16_t) * kChannels);
    mixer->mix(reinterpret_cast<int16_t*>(stream), frames, kChannels);
}

}  // namespace

AudioDevice::~AudioDevice() { close(); }

bool AudioDevice::open(audio::Mixer& mixer, std::string& error) {
    if (device_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("cannot start SDL audio: ") + SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = audio::kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = kChannels;
    want.samples = kBufferFrames;
    want.callback = fill;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the card wants, the mixer always sees this format.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        error = std::string("cannot open a sound device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    const char* name = SDL_GetCurrentAudioDriver();
    driver_ = name ? name : "";
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioDevice::close() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace engine::gfx
