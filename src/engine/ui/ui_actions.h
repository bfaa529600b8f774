#pragma once
// Pressing and typing by object name, run to the end: for tests. Each runs world frames of `dt`
// itself through a ScriptedInput (scripted_input.h), so call them between frames, never from
// inside one; the autopilot queues the same taps with ScriptedInput and feeds them frame by frame.
#include <string_view>

namespace engine {

class World;

// Taps the first active Button of that name. True when that button clicked.
bool press_button(World& world, std::string_view object_name, float dt = 1.f / 60.f);

// Taps the first active InputField of that name, types `text` over what the tap selected and
// presses Enter. True when the field took the typing.
bool type_text(World& world, std::string_view object_name, std::string_view text, float dt = 1.f / 60.f);

}  // namespace engine
