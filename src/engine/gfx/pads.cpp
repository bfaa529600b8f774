/*
 * Keeps a map of open SDL controllers in step with plug and unplug events, turns button presses
 * into menu moves, and reads the left sticks afresh at every call.
 */
#include "engine/gfx/pads.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/log.h"

namespace engine::gfx {

Pads::~Pads() { close_all(); }

void Pads::open_all() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) open(i);
}

void Pads::open(int device_index) {
    if (!SDL_IsGameController(device_index)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    // SDL also reports pads present at start-up as added, so one may come here twice; a second
    // open would raise SDL's reference count and a single close would not release it.
    if (id < 0 || pads_.count(id)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(device_index);
    if (!pad) {
        log_line(std::string("cannot open a gamepad: ") + SDL_GetError());
        return;
    }
    pads_[id] = pad;
}

void Pads::close_all() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    pads_.clear();
}

std::optional<PadButton> Pads::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: open(e.cdevice.which); break;
    // Here which is an instance id, the map's key; in the added event it is a device index.
    case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
            SDL_GameControllerClose(it->second);
            pads_.erase(it);
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A:
        case SDL_CONTROLLER_BUTTON_START: return PadButton::Press;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::Next;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::Previous;
        default: break;
        }
        break;
    default: break;
    }
    return std::nullopt;
}

Vec2 Pads::stick() const {
    // The pad pushed furthest wins; SDL's y axis points down.
    Vec2 best{0.f};
    for (const auto& [id, pad] : pads_) {
        const Vec2 v(float(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX)) / 32767.f,
                     -float(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY)) / 32767.f);
        if (glm::length(v) > glm::length(best)) best = v;
    }
    // The dead zone cuts without rescaling: (0.2, 0.2), length 0.28, gives zero, while (0.25,
    // 0.25) passes unchanged. The clamp catches -32768 / 32767, just past -1.
    return glm::length(best) < kDeadZone ? Vec2{0.f} : glm::clamp(best, Vec2{-1.f}, Vec2{1.f});
}

}  // namespace engine::gfx
