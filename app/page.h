#pragma once
// The browser's page runs the game's frames from its animation frame, at most 60 game frames a
// second (a faster display shows a frame twice), or with `?fast` several fixed 1/60 s frames each
// animation frame. The page's script reads the run through `window.trailArena`.
#include <functional>
#include <string>

namespace page {

// What the page drives; the program's own run behind plain calls.
struct Game {
    std::function<bool(bool draw)> frame;      // one frame; false once the run is over
    std::function<int()> finish;               // after the last frame: the exit code
    std::function<std::string()> state;        // what --dump-state would write now
    std::function<std::string()> recording;    // a recording of the run so far
    std::function<void()> use_fixed_frames;    // frames of 1/60 s from now on
};

// Hands the frames to the browser; returns at once (main() returns, the page goes on).
void run_frames(Game game);

}  // namespace page
