#pragma once
// One device vibration. Desktops without a rumble device note it in the log.
namespace platform {

void vibrate();
int vibration_count();   // how many times the game asked, for tests

}  // namespace platform
