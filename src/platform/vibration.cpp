#include "platform/vibration.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/core/log.h"

namespace platform {

namespace {
#ifdef __EMSCRIPTEN__
// A phone's browser buzzes for a moment; a desktop browser has no vibrate and stays still.
EM_JS(void, browser_vibrate, (), {
    if (typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function') navigator.vibrate(200);
});
#else
void browser_vibrate() {}
#endif
}  // namespace

void vibrate() {
    engine::log_line("vibrate");
    browser_vibrate();
}

}  // namespace platform
