#pragma once
// Application quit: the game asks, the driver ends the loop after the frame.
namespace platform {

void request_quit();
bool quit_requested();
void reset_quit();  // for tests

}  // namespace platform
