#include "platform/vibration.h"

#include "engine/core/log.h"

namespace platform {

void vibrate() { engine::log_line("vibrate"); }

}  // namespace platform
