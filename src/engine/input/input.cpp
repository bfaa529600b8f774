#include "engine/input/input.h"

namespace engine {

namespace {
constexpr float kAxisPerPixel = 0.1f;
}

void Input::pointer_down(Vec2 p) {
    went_down_ = true;
    held_ = true;
    position_ = p;
}

void Input::pointer_move(Vec2 p) {
    frame_delta_ += p - position_;
    position_ = p;
}

void Input::pointer_up(Vec2 p) {
    frame_delta_ += p - position_;
    position_ = p;
    held_ = false;
    went_up_ = true;
}

float Input::axis(std::string_view name) const {
    if (name == "Mouse X") return frame_delta_.x * kAxisPerPixel;
    if (name == "Mouse Y") return frame_delta_.y * kAxisPerPixel;
    return 0.f;
}

void Input::end_frame() {
    went_down_ = false;
    went_up_ = false;
    frame_delta_ = Vec2{0.f};
}

}  // namespace engine
