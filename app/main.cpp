// trail-arena: picks the headless or the windowed driver and runs the game's frames.
#include <string>
#include <vector>

#include "run.h"
#ifdef __EMSCRIPTEN__
#include "page.h"
#endif
#ifdef TA_WINDOW_PROGRAM_FROM_BIN
#include "window_program.h"
#endif

int main(int argc, char** argv) {
#ifdef TA_WINDOW_PROGRAM_FROM_BIN
    if (const int code = hand_over_to_window(argv, std::vector<std::string>(argv + 1, argv + argc)); code >= 0)
        return code;
#endif
    // The page's run outlives main(): its frames come from the browser after main has returned.
    auto* run = new Run;
    if (const int code = run->setup(std::vector<std::string>(argv + 1, argv + argc)); code >= 0) {
        delete run;
        return code;
    }
#ifdef __EMSCRIPTEN__
    if (!run->headless()) {
        page::run_frames({[run](bool draw) { return run->frame(draw); }, [run] { return run->finish(); },
                          [run] { return run->state_text(); }, [run] { return run->recording_so_far(); },
                          [run] { run->use_fixed_frames(); }});
        return 0;
    }
#endif
    while (run->frame()) {
    }
    const int status = run->finish();
    delete run;
    return status;
}
