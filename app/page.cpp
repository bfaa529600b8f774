#include "page.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/quit.h"

namespace page {

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
// Animation frames of a 60 Hz display come a little early or late; one this much early still runs.
constexpr double kEarlyMs = 1.5;

struct Page {
    Game game;
    int fast_frames = 0;    // > 0: game frames per animation frame, of a fixed 1/60 s
    double last_ms = 0.0;
    double owed_ms = kFrameMs;   // time not yet spent in game frames; the first one runs at once
    bool ready = false;
    std::string text;       // the last answer handed to the page's script
};
Page* the_page = nullptr;   // lives as long as the page

EM_JS(void, tell_page_ready, (), { if (Module.taReady) Module.taReady(); });
EM_JS(void, tell_page_ended, (int code, int closed), { if (Module.taEnded) Module.taEnded(code, closed); });
EM_JS(int, page_fast_frames, (), { return Module.taFastFrames | 0; });

void end(int code) {
    emscripten_cancel_main_loop();
    std::fflush(stdout);
    std::fflush(stderr);
    // Only the game's own quit leaves the page saying it was closed; a run that ended by itself
    // (autoplay, a replay, --frames) keeps its last picture, the result panel among them.
    tell_page_ended(code, platform::quit_requested() ? 1 : 0);
}

bool run_frame(Page& p, bool draw) {
    if (!p.game.frame(draw)) {
        end(p.game.finish());
        return false;
    }
    if (draw && !p.ready) {
        p.ready = true;
        tell_page_ready();
    }
    return true;
}

void animation_frame() {
    Page& p = *the_page;
    if (p.fast_frames > 0) {
        for (int i = 0; i < p.fast_frames; ++i)
            if (!run_frame(p, i + 1 == p.fast_frames)) return;
        return;
    }
    const double now = emscripten_get_now();
    p.owed_ms += now - p.last_ms;
    p.last_ms = now;
    if (p.owed_ms < kFrameMs - kEarlyMs) return;   // the picture of the last game frame stays
    // Never two game frames in one animation frame: a stall is not caught up.
    p.owed_ms = std::min(p.owed_ms - kFrameMs, kFrameMs);
    run_frame(p, true);
}

}  // namespace

void run_frames(Game game) {
    the_page = new Page{std::move(game)};
    the_page->fast_frames = page_fast_frames();
    if (the_page->fast_frames > 0) the_page->game.use_fixed_frames();
    the_page->last_ms = emscripten_get_now();
    // Unwinds main() without ending the program: the frames go on from the browser.
    emscripten_set_main_loop(animation_frame, 0, true);
}

}  // namespace page

// What the page's script calls (window.trailArena); the answer stays valid until the next call.
extern "C" {
EMSCRIPTEN_KEEPALIVE const char* ta_state() {
    if (!page::the_page) return "";
    page::the_page->text = page::the_page->game.state();
    return page::the_page->text.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* ta_recording() {
    if (!page::the_page) return "";
    page::the_page->text = page::the_page->game.recording();
    return page::the_page->text.data();
}
EMSCRIPTEN_KEEPALIVE int ta_recording_size() { return page::the_page ? int(page::the_page->text.size()) : 0; }
}
