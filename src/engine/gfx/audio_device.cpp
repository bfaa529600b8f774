/*
 * Opens one SDL output device in a fixed format and lets SDL's audio thread call back into the
 * mixer for samples. open() hands SDL the mixer's address, so the mixer must outlive the open
 * device. close() stops the callbacks before it gives up the audio subsystem. The device id
 * doubles as the open flag, with 0 meaning closed.
 */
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
    // A frame is 2 samples of 2 bytes, so 2048 bytes ask for 512 frames.
    const int frames = bytes / int(sizeof(int16_t) * kChannels);
    mixer->mix(reinterpret_cast<int16_t*>(stream), frames, kChannels);
}

}  // namespace

AudioDevice::~AudioDevice() { close(); }

Status AudioDevice::open(audio::Mixer& mixer) {
    if (device_) return Status::ok();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return Status::fail(std::string("cannot start SDL audio: ") + SDL_GetError());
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
        // Copied before the next SDL call can replace the message.
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Status::fail("cannot open a sound device: " + why);
    }
    const char* name = SDL_GetCurrentAudioDriver();
    driver_ = name ? name : "";
    // SDL opens a device paused; the callback starts running here.
    SDL_PauseAudioDevice(device_, 0);
    return Status::ok();
}

void AudioDevice::pause(bool paused) {
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void AudioDevice::close() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace engine::gfx
