#pragma once
// One run of the program: what main() sets up from the arguments, its frames one at a time, and
// its end (a replay checked, a recording and the state written, the exit code).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/autoplay.h"
#include "engine/core/world.h"
#if TA_HAVE_GFX
#include "engine/gfx/window.h"
#include "present/presenter.h"
#include "presentation.h"
#else
class Presentation {};
#endif
#include "options.h"
#include "replay.h"

// What drives the frames besides the window: the autopilot, or a recording played back.
struct Drive {
    content::Autoplay* autoplay = nullptr;
    Recorder* recorder = nullptr;
    Replayer* replayer = nullptr;
    bool bonus = false;
    std::string error;    // why a replay stopped early
    bool went_off = false;

    // Before a frame: feeds its input; false when there is nothing more to play.
    bool before(engine::World& world, float& dt);
    // After a frame: false when a replay went off its recording.
    bool after();
};

// One run of the program: what main() sets up, its frames one at a time, and its end. The desktop
// calls frame() until it says the run is over; the page calls it from the browser's animation
// frame, so nothing below it may block or sleep.
class Run {
public:
    // -1 when frames may run; else the exit code of a run that ends before its first frame.
    int setup(const std::vector<std::string>& args);
    // One frame of the game (drawn when `draw`); false once the run is over.
    bool frame(bool draw = true);
    // After the last frame: checks a replay, writes a recording and the state; the exit code.
    int finish();

    bool headless() const { return opt_.headless; }
    // What --dump-state writes, as it stands at the last frame boundary.
    std::string state_text() const;
    // A recording of the run so far (empty when the run records nothing).
    std::string recording_so_far() const { return recorder_ ? recorder_->bytes(world_) : std::string(); }
    // Frames of a fixed 1/60 s instead of the clock's time (a page's tests run several a frame).
    void use_fixed_frames() { fixed_dt_ = true; }

private:
    bool before_frame(float& dt);
    bool after_frame(bool draw);
    int open_window();

    Options opt_;
    std::optional<Replayer> replayer_;
    std::optional<Recorder> recorder_;
    engine::World world_;
    std::optional<Presentation> presentation_;
#if TA_HAVE_GFX
    std::optional<engine::gfx::Window> window_;
    std::optional<present::Presenter> presenter_;   // the window's looks; headless runs never make one
    engine::gfx::UiFont font_;
#endif
    std::optional<content::Autoplay> autoplay_;
    Drive drive_;
    uint64_t frames_run_ = 0;
    int status_ = 0;          // a windowed run that could not open its window
    std::string load_failure_;   // why an unwatched run stopped: a scene that could not load
    bool fixed_dt_ = false;
};

