/*
 * Opens an SDL window with an OpenGL context, turns SDL events into the world's input, and puts
 * finished frames on screen. A frame is meant to run as poll_events, then the game's own step,
 * then render: polling measures the frame time that render later hands to the UI. Mouse, finger,
 * keyboard focus and gamepad presses go through one PointerFeed held in State, so the widgets see
 * a single pointer. Render draws pictures, scene and UI into the back buffer, reads it back if
 * wanted, swaps, and then waits according to the pacing mode. State owns the SDL and GL handles,
 * and close releases them in an order that keeps the context current while GL objects go.
 */
#include "engine/gfx/window.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/core/object.h"
#include "engine/gfx/gl.h"
#include "engine/gfx/page_keys.h"
#include "engine/gfx/pads.h"
#include "engine/gfx/scene_renderer.h"
#include "engine/gfx/thumbnails.h"
#include "engine/gfx/ui_painter.h"
#include "engine/input/input.h"
#include "engine/input/pointer_feed.h"
#include "engine/ui/input_field.h"
#include "engine/ui/keyboard.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

namespace engine::gfx {

namespace {
// Upper bound for the time step given to the game, so a long stall becomes one short step and not
// a jump.
constexpr float kMaxFrameDt = Time::max_frame_dt;
constexpr SDL_FingerID kNoFinger = -1;
constexpr std::chrono::nanoseconds kFramePeriod{16'666'667};   // 60 Hz where vsync is missing
// Frames this much shorter than a display's refresh mean the swap did not wait for vsync.
constexpr double kUnpacedFrame = 1.0 / 240.0;
// Number of frame intervals averaged before deciding whether vsync really works.
constexpr int kPacingProbeFrames = 60;

using Clock = std::chrono::steady_clock;

// The buttons a tap could press now, in reading order: top to bottom, then left to right.
std::vector<UiElement> reachable_buttons(const World& world, Vec2 screen) {
    // Layout and hit test use the same element list, so a button counts as reachable here exactly
    // when a tap at its centre would land on it.
    const std::vector<UiElement> all = layout_ui(world, screen);
    std::vector<UiElement> out;
    for (const UiElement& e : all) {
        const Button* b = e.object->get<Button>();
        if (!b || !b->interactable || !e.object->active_in_hierarchy()) continue;
        // A rectangle thinner than one pixel in either direction offers nothing to tap.
        if (e.rect.size().x < 1.f || e.rect.size().y < 1.f) continue;
        // Tests the centre alone, the same point press_focus taps. A button with a covered edge
        // but a free centre stays in the list; one under a panel drops out.
        if (pointer_handler(hit_test(all, e.rect.centre())) != e.object) continue;   // covered
        out.push_back(e);
    }
    std::stable_sort(out.begin(), out.end(), [](const UiElement& a, const UiElement& b) {
        const Vec2 ca = a.rect.centre(), cb = b.rect.centre();
        // Pixel y grows upward, so the larger centre is higher and comes first. Two buttons whose
        // centres lie at y 300 and 303 count as one row and are ordered by x; at 300 and 305 the
        // second comes first.
        if (std::abs(ca.y - cb.y) > 4.f) return ca.y > cb.y;
        return ca.x < cb.x;
    });
    return out;
}

// The last second or so of frame times, for the F3 overlay.
class FrameTimes {
public:
    // A ring of 60 entries: next_ wraps to 0 and overwrites the oldest time, while count_ stops
    // growing at 60.
    void add(double seconds) {
        times_[next_] = seconds;
        next_ = (next_ + 1) % times_.size();
        count_ = std::min(count_ + 1, times_.size());
    }
    std::string text() const {
        // Before the first frame there is nothing to average, and the empty text draws no overlay.
        if (count_ == 0) return {};
        double sum = 0.0, worst = 0.0;
        // Entries fill from index 0, so the first count_ slots are valid even before the ring is
        // full, and their order does not matter for a sum and a maximum. A mean of 0.02 s prints
        // as 20.0 ms and 50 fps.
        for (std::size_t i = 0; i < count_; ++i) {
            sum += times_[i];
            worst = std::max(worst, times_[i]);
        }
        const double mean = sum / double(count_);
        return fmt::format("{:.1f} ms  {:.0f} fps\nworst {:.1f} ms", mean * 1e3, mean > 0.0 ? 1.0 / mean : 0.0, worst * 1e3);
    }

private:
    std::array<double, 60> times_{};
    std::size_t next_ = 0, count_ = 0;
};
}  // namespace

// Everything behind the window, kept out of the header. window doubles as the open flag: while it
// is null, polling, rendering and closing return at once.
struct Window::State {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<SceneRenderer> scene;
    UiPainter ui;
    Thumbnails thumbnails;
    std::unordered_map<const Object*, WidgetPicture> pictures;
    FrameStats stats;
    // SDL performance counter value at the last poll, in counter ticks and not in seconds.
    Uint64 last_tick = 0;
    float dt = 1.f / 60.f;
    SDL_FingerID finger = kNoFinger;   // the finger that is the primary pointer
    // True between a left press that was accepted and its release; together with finger it keeps
    // mouse and touch from driving the pointer at once.
    bool mouse_held = false;
    PointerFeed feed;
    Pads pads;
    // Held as a reference and looked up again among the reachable buttons on use, so a button that
    // is gone or covered simply shows no ring.
    ObjectRef focus;               // the button the keys and pads press, when they chose one
    bool pause_when_away = true;
    bool minimized = false, hidden = false, focused = true;
    // What SDL was last told, so text input is started and stopped on a change and not once a
    // frame.
    bool text_input_on = false;
    const Decor* decor = nullptr;
    bool vsync = false;            // the swap waits for the display
    bool paced = true;             // false: no vsync and no sleep (benchmarks)
    int probe_frames = 0;          // frames measured to check that it really does
    double probe_seconds = 0.0;
    // While vsync is on, probe uses this same field as the time of the previous frame.
    Clock::time_point deadline;    // when the next frame may start, when paced by sleeping
    bool overlay = false;
    FrameTimes frame_times;
    Overlay drawn;                 // the banner set by the game, the frame-time text
    // Last size seen outside fullscreen, in window points.
    WindowSize windowed{};
    FramesShown shown{};
    std::vector<int> font_bakes;   // the frames (counted from 1) in which the font baked anything
    Clock::time_point first_shown;
    bool keep_shown = false;
    std::string capture_dir;
    FileWriter write_file;
    int captured = 0;
    // Once set, render writes no further capture files.
    bool capture_failed = false;
    // A frame as GL reads it: RGBA rows bottom up. `last_shown` is the last one on screen, when kept.
    struct Pixels {
        std::vector<unsigned char> rgba;
        int w = 0, h = 0;
    };
    Pixels last_shown;

    // Must run after drawing and before the swap, because it reads the back buffer, whose contents
    // are undefined once swapped. Returns false when the drawable has no area, leaving the old
    // bytes in place for the caller to deal with.
    bool read_back(Pixels& out) {
        const Vec2 size = drawable();
        out.w = int(size.x);
        out.h = int(size.y);
        if (out.w <= 0 || out.h <= 0) return false;
        // Four bytes a pixel: an 800 by 600 frame takes 1,920,000 bytes.
        out.rgba.resize(std::size_t(out.w) * std::size_t(out.h) * 4);
        // Rows are packed without padding, which write_png relies on when it finds row y at y * w
        // * 4.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, out.w, out.h, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
        return true;
    }

    // Encodes in memory and leaves the disk to the FileWriter given in the options, so a failed
    // write comes back as that writer's status.
    Status write_png(const Pixels& frame, const std::string& path) const {
        if (!write_file) return Status::fail("no file writer given to the window");
        // GL rows run bottom up, PNG rows top down; the window is opaque whatever alpha was drawn.
        const std::size_t row = std::size_t(frame.w) * 4;
        std::vector<unsigned char> rgba(frame.rgba.size());
        // For a height of 600, picture row 0 is copied from GL row 599 and row 599 from GL row 0.
        for (int y = 0; y < frame.h; ++y)
            std::memcpy(&rgba[std::size_t(y) * row], &frame.rgba[std::size_t(frame.h - 1 - y) * row], row);
        // Alpha is the fourth byte of a pixel, hence the start at 3 and the step of 4.
        for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
        std::vector<unsigned char> png;
        // The encoder hands its output to this callback with the vector as context; appending
        // works whether it arrives in one piece or several.
        const auto append = [](void* to, void* data, int size) {
            auto* bytes = static_cast<const unsigned char*>(data);
            static_cast<std::vector<unsigned char>*>(to)->insert(static_cast<std::vector<unsigned char>*>(to)->end(),
                                                                  bytes, bytes + size);
        };
        if (!stbi_write_png_to_func(append, &png, frame.w, frame.h, 4, rgba.data(), int(row)))
            return Status::fail("cannot encode the picture");
        return write_file(path, png);
    }

    // Holds the frame back to 60 Hz unless vsync already did.
    void pace() {
#ifdef __EMSCRIPTEN__
        return;   // the page's animation frame paces; a browser's main thread never sleeps
#endif
        if (!paced) {
            // Measured frames: wait for the drawing itself, which a software driver may otherwise
            // put off until its queue fills, a few frames later.
            glFinish();
            return;
        }
        // Taken after the swap, so a swap that waited for the display is already included in the
        // time.
        const Clock::time_point now = Clock::now();
        if (vsync) {
            probe(now);
            return;
        }
        // The deadline moves by a fixed period from the last one and not from now, so small
        // oversleeps do not add up. A frame ready 5 ms after the previous deadline sleeps about
        // 11.7 ms.
        deadline += kFramePeriod;
        if (deadline < now) deadline = now;   // late: start the next frame at once, never sprint to catch up
        else std::this_thread::sleep_until(deadline);
    }
    // Checks a driver's promise of vsync by timing real frames. The first call only marks a start,
    // the next 60 add one interval each, and the last of them gives the verdict; later calls
    // return at once.
    void probe(Clock::time_point now) {
        if (probe_frames > kPacingProbeFrames) return;
        if (probe_frames++ > 0) probe_seconds += std::chrono::duration<double>(now - deadline).count();
        // Also leaves a fresh deadline behind, so if the verdict goes against vsync, pace sleeps
        // from the current frame on.
        deadline = now;
        if (probe_frames <= kPacingProbeFrames) return;
        // Sixty frames in 0.12 s average 2 ms, below the limit of about 4.2 ms, so the swap is not
        // waiting and sleeping takes over. Sixty frames in 1 s average 16.7 ms and vsync stays.
        if (probe_seconds / double(kPacingProbeFrames) < kUnpacedFrame) {
            log_line("vsync does not hold frames back; pacing to 60 Hz");
            vsync = false;
        }
    }
    void remember_size() {
        // In fullscreen the window has the display's size, which must not replace the size to go
        // back to.
        if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) return;
        SDL_GetWindowSize(window, &windowed.width, &windowed.height);
    }

    // Window points and drawable pixels differ on high density displays. With an 800 by 600 window
    // over 1600 by 1200 pixels, the point (100, 50) becomes (200, 1100). A zero window size falls
    // back to a scale of 1 and avoids the division.
    Vec2 to_pixels(int x, int y) const {   // window points, y down -> drawable pixels, y up
        int ww = 1, wh = 1, dw = 1, dh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        const float sx = ww > 0 ? float(dw) / float(ww) : 1.f;
        const float sy = wh > 0 ? float(dh) / float(wh) : 1.f;
        return {float(x) * sx, float(dh) - float(y) * sy};
    }
    // On a 1600 by 1200 drawable, the touch (0.25, 0.25) becomes (400, 900).
    Vec2 finger_pixels(float nx, float ny) const {   // normalised 0..1, y down
        int dw = 1, dh = 1;
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        return {nx * float(dw), (1.f - ny) * float(dh)};
    }
    // A fullscreen window that merely lost focus does not count as away, since it may still be in
    // view on another display; minimized or hidden counts in either mode.
    bool away() const {
        return minimized || hidden || (!focused && !(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN));
    }
    // Only keeps the three flags that away reads. Both poll_events and wait_until_back must pass
    // window events here, or a wait would not notice the window coming back.
    void window_event(const SDL_WindowEvent& w) {
        switch (w.event) {
        case SDL_WINDOWEVENT_MINIMIZED: minimized = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: minimized = false; break;
        case SDL_WINDOWEVENT_HIDDEN: hidden = true; break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED: hidden = false; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: focused = false; break;
        // Focus also clears minimized, so coming back does not depend on a separate restore event.
        case SDL_WINDOWEVENT_FOCUS_GAINED: focused = true; minimized = false; break;
        default: break;
        }
    }
    // Moves the focus ring `step` buttons on (wrapping); the first press of a key shows it.
    void move_focus(const World& world, int step) {
        const std::vector<UiElement> buttons = reachable_buttons(world, drawable());
        // With nothing to press the old focus is dropped, so the next move starts afresh.
        if (buttons.empty()) {
            focus = {};
            return;
        }
        const int n = int(buttons.size());
        int at = -1;
        for (int i = 0; i < n; ++i)
            if (buttons[std::size_t(i)].object->ref() == focus) at = i;
        // Without a current button, a step forward starts at the first and a step back at the
        // last. Otherwise the second remainder keeps the result positive: with 3 buttons, going
        // back from 0 gives -1, then 2, then 2.
        at = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
        focus = buttons[std::size_t(at)].object->ref();
    }
    // Empty when nothing is in focus or the focused button cannot be tapped now. The focus itself
    // is kept, so the ring returns if the button becomes reachable again.
    std::optional<ScreenRect> focus_rect(const World& world) const {
        if (focus == ObjectRef{}) return std::nullopt;
        for (const UiElement& e : reachable_buttons(world, drawable()))
            if (e.object->ref() == focus) return e.rect;
        return std::nullopt;
    }
    // A tap on the button in focus; with none, the focus ring shows first.
    void press_focus(World& world) {
        // The press goes through the pointer feed as a Down and an Up at the button's centre, so
        // keys and pads trigger the same handling as a real tap. The centre was just hit-tested,
        // so no widget on top takes it.
        const std::optional<ScreenRect> r = focus_rect(world);
        if (!r) {
            move_focus(world, 1);
            return;
        }
        Input& in = input(world);
        feed.feed(in, PointerFeed::Down, r->centre());
        feed.feed(in, PointerFeed::Up, r->centre());
    }
    // Fills the back buffer without showing it; render and save_screenshot both use it and do
    // their own swap. The scene is drawn before the UI, which needs its view_proj to place labels
    // and lies over it.
    void draw(const World& world, float frame_dt) {
        const Vec2 size = drawable();
        drawn.focus = focus_rect(world);
        // Pictures first: each is rendered once, into its own framebuffer.
        pictures.clear();
        if (decor)
            for (const Thumbnail& t : decor->thumbnails)
                if (const unsigned tex = thumbnails.texture(*scene, t)) pictures[t.widget] = {tex, t.dimmed, t.marked};
        stats.thumbnails = thumbnails.rendered();
        stats.scene_draw_calls = scene->draw(world, size, decor);
        stats.instances = scene->instances_drawn();
        drawn.corner = overlay ? frame_times.text() : std::string();
        stats.ui_draw_calls = ui.draw(world, size, frame_dt, decor ? &decor->labels : nullptr, scene->view_proj(), drawn,
                                      decor ? &decor->ui_alpha : nullptr, decor ? &decor->chevrons : nullptr,
                                      decor ? &decor->warm : nullptr, &pictures);
        // The old totals are summed before they are overwritten; a different sum afterwards means
        // the font baked during this draw. render counts the frame after drawing, hence the + 1.
        const int baked = stats.font_builds + stats.font_sizes_baked;
        stats.font_builds = ui.fonts().builds();
        stats.font_sizes_baked = ui.fonts().sizes_baked();
        if (stats.font_builds + stats.font_sizes_baked != baked) font_bakes.push_back(shown.frames + 1);
    }
    // Size in pixels, which can exceed the window's size in points; layout, input and drawing all
    // use these pixels.
    Vec2 drawable() const {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        return {float(dw), float(dh)};
    }
};

Window::Window() : state_(std::make_unique<State>()) {}
// Closing here, while State still exists, lets the GL objects go before their context does.
Window::~Window() { close(); }

bool Window::is_open() const { return state_->window != nullptr; }

// Short form that loads the UI font itself; a missing font fails before SDL is started.
Status Window::open(int width, int height) {
    WindowOptions options;
    options.width = width;
    options.height = height;
    auto font = load_ui_font();
    if (!font) return Status::fail(font.error);
    options.font = std::move(*font);
    return open(options);
}

// On an open window this succeeds without applying the new options. Failures after the window
// exists go through close, so a later open can start again.
Status Window::open(const WindowOptions& options) {
    State& s = *state_;
    if (s.window) return Status::ok();
    if (!options.font.bytes) return Status::fail("no UI font to draw the window's texts with");
    // Fingers are read as fingers; SDL's mouse copies of them are ignored below.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return Status::fail(std::string("cannot start SDL video: ") + SDL_GetError());
    // Gamepads are a bonus: a system without them plays on.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) log_line(std::string("no gamepads: ") + SDL_GetError());
    else s.pads.open_all();
#ifdef __EMSCRIPTEN__
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);   // WebGL2
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    // SDL applies these attributes to windows and contexts created afterwards, so they must be set
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // A size asked for (or remembered) larger than the display would only cost memory and frames.
    int width = std::max(1, options.width), height = std::max(1, options.height);
    // If the bounds cannot be read or are empty, the requested size is used as it is. A request
    // for 3000 by 1000 on a usable area of 1920 by 1040 opens at 1920 by 1000.
    if (SDL_Rect usable{}; SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        width = std::min(width, usable.w);
        height = std::min(height, usable.h);
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    s.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width, height, flags);
    if (!s.window) {
        // The message is copied first because shutting SDL down may clear it. SDL_Quit is called
        // directly here, since close does nothing without a window.
        const std::string why = SDL_GetError();
        SDL_Quit();
        return Status::fail("cannot open a window: " + why);
    }
    s.context = SDL_GL_CreateContext(s.window);
    if (!s.context) {
        const std::string why = SDL_GetError();
        close();
        return Status::fail("cannot create an OpenGL context (" + std::string(kGlslVersion) + "): " + why);
    }
    SDL_GL_MakeCurrent(s.window, s.context);
    // Options are copied into State now because render and poll_events need them long after the
    // caller's object may be gone.
    s.paced = options.paced;
    s.pause_when_away = options.pause_when_away;
    s.capture_dir = options.capture_dir;
    s.write_file = options.write_file;
    s.keep_shown = options.keep_shown_frame;
#ifdef __EMSCRIPTEN__
    s.vsync = true;   // the page draws on the browser's animation frame, the display's rate
#else
    // Asking for vsync is not enough: the call must succeed and the interval must read back as
    // non-zero. Even then probe checks the real timing.
    s.vsync = options.paced && options.vsync && SDL_GL_SetSwapInterval(1) == 0 && SDL_GL_GetSwapInterval() != 0;
#endif
    if (!s.vsync) {
        if (options.paced && options.vsync) log_line(std::string("no vsync: ") + SDL_GetError() + "; pacing to 60 Hz");
        // Turned off explicitly, so a driver's default vsync does not wait on top of the sleep or
        // slow a benchmark.
        SDL_GL_SetSwapInterval(0);
    }
    s.deadline = Clock::now();
    s.remember_size();
    // The renderer's and painter's GL objects need the context made current above.
    s.scene = std::make_unique<SceneRenderer>();
    if (auto scene = s.scene->init(); !scene) {
        close();
        return scene;
    }
    if (!s.ui.init(options.font)) {
        close();
        return Status::fail("cannot start the UI renderer");
    }
    SDL_StopTextInput();   // on only while a field is in edit
    // Taken at the end, so the time spent opening is not counted in the first frame.
    s.last_tick = SDL_GetPerformanceCounter();
    return Status::ok();
}

// Returns at once when nothing is open, so it can be called twice, as by the owner and then the
// destructor. UI, thumbnails and scene are released before the context is deleted, and the context
// before its window.
void Window::close() {
    State& s = *state_;
    if (!s.window) return;
    if (s.context) {
        s.ui.shutdown();
        s.thumbnails.release();
        s.scene.reset();   // its GL objects go while the context is current
        SDL_GL_DeleteContext(s.context);
        s.context = nullptr;
    }
    s.pads.close_all();
    SDL_DestroyWindow(s.window);
    s.window = nullptr;
    SDL_Quit();
}

// Returns false when the game should end: no window, a quit or close event, or a stop while
// waiting. Input is gathered between start_frame and the steering at the end, so a poll belongs
// before the world's step.
bool Window::poll_events(World& world) {
    State& s = *state_;
    if (!s.window) return false;
    const Uint64 now = SDL_GetPerformanceCounter();
    const double elapsed = double(now - s.last_tick) / double(SDL_GetPerformanceFrequency());
    // The game gets the capped time, while the overlay below gets the true one, so a hitch still
    // shows as the worst frame.
    s.dt = std::min(kMaxFrameDt, float(elapsed));
    s.frame_times.add(elapsed);
    s.last_tick = now;

    Input& in = input(world);
    if (feed_input) s.feed.start_frame(in);
    bool running = true;
    SDL_Event e;
    const bool typing = focused_field(world) != nullptr;
    // Decided once for the whole poll, so the arrows do not change between steering and menu use
    // halfway through the event queue. A field in edit takes the keys from both.
    const bool steer = !typing && steering && steering();
    // The window's own keys, whoever drives the world (a replay too). M and N are letters while a
    // field is in edit.
    auto window_key = [&](const SDL_KeyboardEvent& k) {
        // The return value says whether the key was the window's; true keeps it from the widgets
        // and the menu.
        const SDL_Keycode key = k.keysym.sym;
        const bool alt = (k.keysym.mod & KMOD_ALT) != 0;
        const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
        // Asked anew for each key, since an earlier event in the same poll may have opened or
        // closed a field.
        const bool plain = !(k.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) && !focused_field(world);
        const bool mute = key == SDLK_m && plain;
        const bool music = key == SDLK_n && plain;
        if (key != SDLK_F11 && key != SDLK_F3 && key != SDLK_F12 && !(alt && enter) && !mute && !music) return false;
        // Repeats are swallowed but do nothing, so holding F11 switches fullscreen once instead of
        // flickering.
        if (k.repeat) return true;
        if (key == SDLK_F3) toggle_frame_overlay();
        else if (key == SDLK_F12) { if (on_screenshot) on_screenshot(); }
        else if (mute) { if (on_mute) on_mute(); }
        else if (music) { if (on_music) on_music(); }
        else toggle_fullscreen();
        return true;
    };
    // Tab, the arrows (when they do not steer), Enter and Space: the focus ring over the buttons.
    auto menu_key = [&](const SDL_KeyboardEvent& k) {
        // A field in edit gets the keys instead, so a space is typed and does not press a button.
        if (focused_field(world)) return false;
        const SDL_Keycode key = k.keysym.sym;
        const bool arrows = !steer && (key == SDLK_UP || key == SDLK_DOWN || key == SDLK_LEFT || key == SDLK_RIGHT);
        if (key == SDLK_TAB || arrows) {
            // Up, Left and Shift+Tab go back one button; Down, Right and Tab go forward. Key
            // repeat is let through here, so a held arrow walks along the buttons.
            const bool back = key == SDLK_UP || key == SDLK_LEFT || (key == SDLK_TAB && (k.keysym.mod & KMOD_SHIFT));
            s.move_focus(world, back ? -1 : 1);
            return true;
        }
        // Repeats are left out, so holding Space presses once. Enter is handled further down
        // because a field may need it first.
        if (key == SDLK_SPACE && !k.repeat) {
            s.press_focus(world);
            return true;
        }
        return false;
    };
#ifdef __EMSCRIPTEN__
    page_keys::apply(world, feed_input);
#endif
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_KEYDOWN && window_key(e.key)) continue;
        if (e.type == SDL_WINDOWEVENT) s.window_event(e.window);
        // Pads are tracked even when input is not fed, so one plugged in during a replay is known
        // afterwards.
        if (e.type == SDL_CONTROLLERDEVICEADDED || e.type == SDL_CONTROLLERDEVICEREMOVED) s.pads.handle(e);
        // During a replay only quitting and window changes pass, so the player's keys and pointer
        // cannot disturb the recorded input.
        if (!feed_input && e.type != SDL_QUIT && e.type != SDL_WINDOWEVENT) continue;
        switch (e.type) {
        case SDL_QUIT: running = false; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) running = false;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) s.remember_size();
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && feed_input) {
                // A drag held when focus went would stay held: its release goes to another window.
                s.feed.release(in);
                s.mouse_held = false;
                s.finger = kNoFinger;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // A finger already down owns the pointer, so mouse presses are ignored until it lifts;
            // the finger case below refuses a touch while the mouse is held.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || s.finger != kNoFinger) break;
            s.mouse_held = true;
            // Using a pointer hides the focus ring until keys or pads choose a button again.
            s.focus = {};
            s.feed.feed(in, PointerFeed::Down, s.to_pixels(e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            // A release counts only if its press was accepted, so the feed gets no Up without a
            // Down from the mouse.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !s.mouse_held) break;
            s.mouse_held = false;
            s.feed.feed(in, PointerFeed::Up, s.to_pixels(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || s.finger != kNoFinger) break;
            // Moves are fed without a button held as well, so the pointer position follows a
            // hovering mouse.
            s.feed.feed(in, PointerFeed::Move, s.to_pixels(e.motion.x, e.motion.y));
            break;
        case SDL_FINGERDOWN:
            if (s.finger != kNoFinger || s.mouse_held) break;
            s.finger = e.tfinger.fingerId;
            s.focus = {};
            s.feed.feed(in, PointerFeed::Down, s.finger_pixels(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            // Second and later fingers have other ids and are ignored.
            if (e.tfinger.fingerId == s.finger) s.feed.feed(in, PointerFeed::Move, s.finger_pixels(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            if (e.tfinger.fingerId != s.finger) break;
            s.finger = kNoFinger;
            s.feed.feed(in, PointerFeed::Up, s.finger_pixels(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (focused_field(world)) break;
            if (const std::optional<PadButton> b = s.pads.handle(e)) {
                // Press works even while steering; moving the focus does not, so the directions
                // stay with the game.
                if (*b == PadButton::Press) s.press_focus(world);
                else if (!steer) s.move_focus(world, *b == PadButton::Next ? 1 : -1);
            }
            break;
        case SDL_TEXTINPUT:
            send_key(world, {KeyPress::Kind::Text, e.text.text});
            break;
        case SDL_KEYDOWN:
            if (menu_key(e.key)) break;
            switch (e.key.keysym.sym) {
            case SDLK_ESCAPE:
                // A field or other widget gets Escape first, and on_escape runs only when send_key
                // reports it unused. A held key does not repeat the action.
                if (!e.key.repeat && !send_key(world, {KeyPress::Kind::Escape, {}}) && on_escape) on_escape();
                break;
            case SDLK_BACKSPACE: send_key(world, {KeyPress::Kind::Backspace, {}}); break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER: {
                // Read before the key is sent, so an Enter that met a field in edit does not also
                // press the button in focus.
                const bool edit = focused_field(world) != nullptr;
                send_key(world, {KeyPress::Kind::Enter, {}});
                if (!edit && !e.key.repeat) s.press_focus(world);
                break;
            }
            default: break;
            }
            break;
        default: break;
        }
    }
    if (feed_input) {
        in.set_screen_size(s.drawable());
        Vec2 lean{0.f};
        if (steer) {
            // SDL's own key table, indexed by physical position, so the WASD block keeps its shape
            // on other keyboard layouts.
            const Uint8* held = SDL_GetKeyboardState(nullptr);
            auto down = [&](SDL_Scancode a, SDL_Scancode b) { return float(held[a] || held[b]); };
            // Opposite keys cancel: Left with Right gives 0, and Right with Up gives (1, 1). The
            // stick is asked only when the keys sum to zero.
            lean = Vec2(down(SDL_SCANCODE_RIGHT, SDL_SCANCODE_D) - down(SDL_SCANCODE_LEFT, SDL_SCANCODE_A),
                        down(SDL_SCANCODE_UP, SDL_SCANCODE_W) - down(SDL_SCANCODE_DOWN, SDL_SCANCODE_S));
            if (lean == Vec2{0.f}) lean = s.pads.stick();
        }
        // Fed even when not steering, with a lean of zero, so an earlier lean does not linger. The
        // field is checked again because an event in this poll may have started an edit.
        s.feed.steer(in, lean, steer && !focused_field(world));
    }
    // The on-screen keyboard and the IME follow the field in edit.
    const bool want_text = focused_field(world) != nullptr;
    // Compared after the events ran, so a tap that put a field in edit brings up the keyboard in
    // the same poll.
    if (want_text != s.text_input_on) {
        if (want_text) SDL_StartTextInput();
        else SDL_StopTextInput();
        s.text_input_on = want_text;
    }
#ifdef __EMSCRIPTEN__
    int points_w = 1, points_h = 1;
    SDL_GetWindowSize(s.window, &points_w, &points_h);
    page_keys::follow(world, feed_input, Vec2(float(points_w), float(points_h)), s.drawable());
    // A page never waits: its main thread would stop for good. A hidden page gets no animation
    // frames, so no game frame runs meanwhile, and the page's script pauses the sound.
#else
    if (running && s.pause_when_away && s.away()) running = wait_until_back();
#endif
    return running;
}

// Blocks the game while the window is out of view, so no frames are drawn and no time passes in
// the world. Returns false when the game should end.
bool Window::wait_until_back() {
    State& s = *state_;
    if (on_pause) on_pause(true);
    bool running = true;
    SDL_Event e;
    while (running && s.away()) {
        if (stop_requested && stop_requested()) return false;
        // Sleeps until an event arrives, but wakes after 250 ms so stop_requested is asked about
        // four times a second even when nothing happens.
        if (!SDL_WaitEventTimeout(&e, 250)) continue;
        if (e.type == SDL_QUIT) running = false;
        if (e.type == SDL_WINDOWEVENT) {
            s.window_event(e.window);
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) running = false;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) s.remember_size();
        }
        if (e.type == SDL_CONTROLLERDEVICEADDED || e.type == SDL_CONTROLLERDEVICEREMOVED) s.pads.handle(e);
    }
    if (on_pause) on_pause(false);
    // The time away is no frame's: the next one is measured from now.
    s.last_tick = SDL_GetPerformanceCounter();
    // Restarted as well, so the time away does not enter the vsync probe as one very long frame.
    s.deadline = Clock::now();
    return running;
}

float Window::frame_dt() const { return state_->dt; }
// Keeps the pointer without taking ownership: the decor must live until it is replaced or set to
// null, since drawing reads it later.
void Window::set_decor(const Decor* decor) { state_->decor = decor; }

// The order matters: draw, read back, swap, wait, count. The wait comes after the swap so a
// finished picture is not held back.
void Window::render(const World& world) {
    State& s = *state_;
    if (!s.window) return;
    // A scene that has just come in shows first once its creation steps ran: until then the
    // window keeps the last picture.
    if (world.drawing_held()) return;
    s.draw(world, s.dt);
    // When the read fails the kept bytes are cleared, so an older picture is not taken for the
    // current one.
    if ((s.keep_shown || !s.capture_dir.empty()) && !s.read_back(s.last_shown)) s.last_shown.rgba.clear();
    if (!s.capture_dir.empty() && !s.capture_failed && !s.last_shown.rgba.empty()) {
        // The number goes up before use, so the first file is 000001.png, and the zero padding
        // keeps the files in order by name.
        const Status saved = s.write_png(s.last_shown, fmt::format("{}/{:06d}.png", s.capture_dir, ++s.captured));
        if (!saved) {
            log_line("capture stopped: " + saved.error);   // once: the folder is gone or full
            s.capture_failed = true;
        }
    }
    SDL_GL_SwapWindow(s.window);
    s.pace();
    const Clock::time_point now = Clock::now();
    if (s.shown.frames++ == 0) s.first_shown = now;
    // Measured from the end of the first frame, so n frames span n - 1 intervals: 61 frames at 60
    // Hz give about 1 second.
    s.shown.seconds = std::chrono::duration<double>(now - s.first_shown).count();
}

void Window::toggle_fullscreen() {
    State& s = *state_;
    if (!s.window) return;
    const bool on = !fullscreen();
    // The size is saved while the window still has it, so windowed_size stays right during
    // fullscreen.
    if (on) s.remember_size();
    if (SDL_SetWindowFullscreen(s.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        log_line(std::string("cannot switch fullscreen: ") + SDL_GetError());
}

bool Window::fullscreen() const {
    // SDL's desktop fullscreen flag contains the plain fullscreen bit, so this test holds for the
    // mode set above.
    return state_->window && (SDL_GetWindowFlags(state_->window) & SDL_WINDOW_FULLSCREEN) != 0;
}

WindowSize Window::windowed_size() const { return state_->windowed; }
// Can turn from true to false while running, when probe finds that the swap does not wait.
bool Window::vsync_paced() const { return state_->vsync; }
FramesShown Window::frames_shown() const { return state_->shown; }
const std::vector<int>& Window::font_bakes() const { return state_->font_bakes; }
void Window::toggle_frame_overlay() { state_->overlay = !state_->overlay; }
bool Window::frame_overlay_shown() const { return state_->overlay; }

// The text stays on later frames until it is replaced; an empty one removes it.
void Window::set_banner(std::string text, float alpha) {
    state_->drawn.banner = std::move(text);
    state_->drawn.banner_alpha = alpha;
}

void Window::set_notice(std::string text) { state_->drawn.notice = std::move(text); }

// Draws a fresh frame for the picture when it may, and otherwise falls back on the kept one. This
// frame is swapped but neither paced nor counted in frames_shown.
Status Window::save_screenshot(const World& world, const std::string& path) {
    State& s = *state_;
    if (!s.window) return Status::fail("no window to take a screenshot of");
    State::Pixels drawn;
    const State::Pixels* frame = &drawn;
    if (world.drawing_held()) {
        // A scene that has just come in is not on screen yet: the picture is the last one shown.
        if (s.last_shown.rgba.empty())
            return Status::fail(s.keep_shown ? "no frame has been shown yet" : "the frame shown was not kept");
        frame = &s.last_shown;
    } else {
        // A frame time of 0, because the extra draw is not a step in time for the UI.
        s.draw(world, 0.f);
        // Read before the swap, for the same reason as in render.
        if (!s.read_back(drawn)) return Status::fail("the window has no area to take a screenshot of");
        SDL_GL_SwapWindow(s.window);
    }
    return s.write_png(*frame, path);
}

Vec2 Window::drawable_size() const { return state_->window ? state_->drawable() : Vec2{0.f}; }
const FrameStats& Window::stats() const { return state_->stats; }

std::string Window::gl_renderer() const {
    // glGetString needs a current context, so before opening and after closing the answer is
    // empty.
    if (!state_->context) return {};
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name ? name : "";
}

// Has no parent window, so it can report an error even when opening the window is what failed.
void show_error_box(const std::string& title, const std::string& text) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) != 0)
        log_line(std::string("no message box: ") + SDL_GetError());
}

}  // namespace engine::gfx
