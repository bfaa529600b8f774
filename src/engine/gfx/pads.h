#pragma once
// Gamepads through SDL's game controller API: every pad plugged in (or plugged in later) is
// opened, its left stick read as a direction and its buttons as menu moves. Needs SDL's game
// controller subsystem started.
//
//   pads.open_all();
//   if (auto b = pads.handle(event)) ...;   // each SDL event; a button that went down
//   Vec2 d = pads.stick();                   // x right, y up; zero inside the dead zone
#include <map>
#include <optional>

#include "engine/core/math.h"

union SDL_Event;
struct _SDL_GameController;

namespace engine::gfx {

enum class PadButton { Press, Next, Previous };   // south (A) or Start; D-pad down/right; up/left

class Pads {
public:
    Pads() = default;
    ~Pads();
    Pads(const Pads&) = delete;
    Pads& operator=(const Pads&) = delete;

    void open_all();
    void close_all();
    std::optional<PadButton> handle(const SDL_Event& event);
    Vec2 stick() const;
    int count() const { return int(pads_.size()); }

    static constexpr float kDeadZone = 0.3f;

private:
    void open(int device_index);
    std::map<int, _SDL_GameController*> pads_;   // by joystick instance id
};

}  // namespace engine::gfx
