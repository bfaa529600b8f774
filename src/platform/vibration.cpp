#include "platform/vibration.h"

#include "engine/core/log.h"

namespace platform {

namespace {
int count = 0;
}

void vibrate() {
    ++count;
    engine::log_line("vibrate");
}

int vibration_count() { return count; }

}  // namespace platform
