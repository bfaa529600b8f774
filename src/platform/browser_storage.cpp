/*
 * Bridges the game and the browser page around the data folder: it reads the lock state the page
 * has set, signals changes, and stops writing once the page reports failed storage. Elsewhere the
 * calls are stubs.
 */
#include "platform/browser_storage.h"

#include "platform/data_folder.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace platform {

#ifdef __EMSCRIPTEN__
PageLock page_data_lock() {
    // Only numbers cross from the script: 0 when no lock state was set, 3 for any value other than
    // the two named.
    const int lock = EM_ASM_INT({
        const lock = Module.taDataLock;
        if (lock === undefined) return 0;
        return lock === "held" ? 1 : lock === "elsewhere" ? 2 : 3;
    });
    switch (lock) {
    case 1: return PageLock::held;
    case 2: return PageLock::elsewhere;
    case 3: return PageLock::unavailable;
    default: return PageLock::no_page;
    }
}

void data_folder_changed() {
    EM_ASM({
        if (Module.taDataChanged) Module.taDataChanged();
    });
}

// The page could not copy the folder to IndexedDB.
extern "C" EMSCRIPTEN_KEEPALIVE void ta_storage_failed() { stop_writing_data_folder(); }
#else
PageLock page_data_lock() { return PageLock::no_page; }
void data_folder_changed() {}
#endif

}  // namespace platform
