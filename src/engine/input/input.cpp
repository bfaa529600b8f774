/*
 * Turns a driver's pointer calls into the state the game reads during a frame; at Phase::FrameEnd
 * the edges, motion and keys are dropped, while held and position carry over to the next frame.
 */
#include "engine/input/input.h"

#include "engine/core/world.h"

namespace engine {

namespace {
constexpr float kAxisPerPixel = 0.1f;

// The world's pointer; it forgets this frame's edges once the frame is over.
struct PointerSystem {
    Input input;
    explicit PointerSystem(World& world) {
        world.add_to_phase(Phase::FrameEnd, [this](float) { input.end_frame(); });
    }
};
}  // namespace

Input& input(World& world) { return world.system<PointerSystem>().input; }

void Input::pointer_down(Vec2 p) {
    state_.went_down = true;
    state_.held = true;
    // Adds nothing to delta, so the jump to a press away from the last position does not read as a
    // drag.
    state_.position = p;
}

void Input::pointer_move(Vec2 p) {
    state_.delta += p - state_.position;
    state_.position = p;
}

void Input::pointer_up(Vec2 p) {
    state_.delta += p - state_.position;
    state_.position = p;
    state_.held = false;
    state_.went_up = true;
}

float Input::axis(std::string_view name) const {
    if (name == "Mouse X") return state_.delta.x * kAxisPerPixel;
    if (name == "Mouse Y") return state_.delta.y * kAxisPerPixel;
    return 0.f;
}

void Input::end_frame() {
    state_.went_down = false;
    state_.went_up = false;
    state_.delta = Vec2{0.f};
    keys_.clear();
}

}  // namespace engine
