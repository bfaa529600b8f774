#pragma once
// One device vibration. Desktops without a rumble device note it in the log.
namespace platform {

void vibrate();

}  // namespace platform
