#pragma once
// The windowed driver: an SDL2 window with an OpenGL 3.3 core context, the scene renderer and
// the UI painter. The program's loop, one frame at a time:
//
//   engine::gfx::Window window;
//   if (auto opened = window.open(1280, 720); !opened) ...;   // opened.error says why
//   while (window.poll_events(world)) {      // SDL events -> engine::Input; false on quit
//       world.step(window.frame_dt());
//       window.render(world);                // draws and presents the frame
//   }
//   window.save_screenshot(world, "shot.png");   // the last frame, as a PNG
//   window.close();
//
// Input: mouse button 0 and the first finger drive the primary pointer (pixels, y up), one edge a
// frame (see engine/input/pointer_feed.h); typed text reaches the focused InputField only;
// Backspace and Enter edit it; Escape ends an edit, or else calls on_escape; M (not while typing)
// calls on_mute, N on_music. While `steering` says so, the arrow keys, WASD and a gamepad's left
// stick steer as a virtual drag; else the arrows and the D-pad, and Tab always, move a focus ring
// through the buttons on screen, and Enter, Space, the pad's A or Start press the one in focus (as
// a tap on it). No key does anything while a field is in edit. Only this folder includes SDL,
// OpenGL or ImGui.
//
// Manners: frames are paced by the display's vsync, or, where vsync is missing or does not hold
// the frames back, by a sleep to 60 Hz; F11 and Alt+Enter toggle fullscreen; F3 toggles a small
// frame-time overlay; F12 calls on_screenshot. Minimised, hidden or (windowed) out of focus, poll_events waits until the
// window is back, with on_pause(true) before and on_pause(false) after: no frame runs meanwhile,
// and the first one after it has a normal length. A held pointer lets go when focus goes.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/result.h"
#include "engine/gfx/decor.h"
#include "engine/gfx/ui_font.h"

namespace engine {
class World;
}

namespace engine::gfx {

// Writes a whole file (a screenshot, a captured frame): the program's own safe writer.
using FileWriter = std::function<Status(const std::string& path, std::span<const unsigned char> bytes)>;

struct WindowOptions {
    int width = 1280;        // window size in screen points (--window WxH)
    int height = 720;
    bool vsync = true;
    bool paced = true;       // held to the display's rate; off only to measure the frame itself (each waits until drawn)
    bool resizable = true;
    bool keep_shown_frame = false;   // keep a copy of each frame shown, for a screenshot of what is on screen
    bool pause_when_away = true;
    std::string capture_dir;         // every frame shown is also saved here as 000001.png, 000002.png, ...     // off for runs that must not wait for a window manager (tests, replays)
    std::string title = "Trail Arena";
    UiFont font;                     // load_ui_font()'s; a window does not open without one
    FileWriter write_file;           // what screenshots and captured frames are written with
};

struct FrameStats {
    int scene_draw_calls = 0;    // instanced draws of the last frame
    int ui_draw_calls = 0;       // ImGui's draw commands of the last frame
    int instances = 0;           // mesh renderers drawn
    int font_builds = 0;         // bakes of the font at every size so far (the first, new glyphs)
    int font_sizes_baked = 0;    // sizes baked one at a time since
    int thumbnails = 0;          // widget pictures rendered so far
};

// Frames presented so far and the time from the first to the last of them.
struct FramesShown {
    int frames = 0;
    double seconds = 0.0;
};

struct WindowSize {
    int width = 0;
    int height = 0;
};

class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    Status open(int width, int height);   // with the default options
    Status open(const WindowOptions& options);
    void close();
    bool is_open() const;

    // Feeds this frame's events to the world's input; false once the window is closed (or the
    // process asked to quit). Also measures the frame time.
    bool poll_events(World& world);
    float frame_dt() const;            // seconds since the previous poll, at most 0.1
    void render(const World& world);   // draws the scene and the widgets, then presents
    // What every later frame adds to the world (kept by pointer; null for none).
    void set_decor(const Decor* decor);
    // Draws the world once more and writes it as a PNG (read back before presenting).
    Status save_screenshot(const World& world, const std::string& path);

    Vec2 drawable_size() const;        // pixels (more than the window size on high-DPI screens)
    const FrameStats& stats() const;
    std::string gl_renderer() const;   // the driver's name for the GPU ("llvmpipe ..." in software)

    std::function<void()> on_escape;   // Escape with no field in edit (the match menu)
    bool feed_input = true;            // false while a replay drives the world: the window only shows it
    std::function<void()> on_mute;     // M with no field in edit
    std::function<void()> on_music;    // N with no field in edit
    std::function<void()> on_screenshot;   // F12
    std::function<void(bool)> on_pause;   // true: the window went away (the game waits); false: back
    std::function<bool()> steering;    // true: the arrow keys and the stick steer instead of moving the focus

    void toggle_fullscreen();
    bool fullscreen() const;
    WindowSize windowed_size() const;  // screen points, the last size it had outside fullscreen
    bool vsync_paced() const;          // false: frames are held to 60 Hz by a sleep
    FramesShown frames_shown() const;
    // The frames drawn (counted from 1) in which the font baked glyphs or a size: a screen's first.
    const std::vector<int>& font_bakes() const;
    void toggle_frame_overlay();
    bool frame_overlay_shown() const;
    // A message over the scene (the first match's hint), drawn until set empty again.
    void set_banner(std::string text, float alpha = 1.f);
    // Asked while the window waits away (minimised, out of focus): true ends the wait and the run.
    bool (*stop_requested)() = nullptr;
    // A line at the top, over every panel, drawn until set empty again.
    void set_notice(std::string text);

private:
    bool wait_until_back();   // false when the window was closed meanwhile
    struct State;
    std::unique_ptr<State> state_;
};

// An error said in a box of its own, for a player who started the game from a menu and has no
// terminal to read. Returns once the box is closed, at once where no display can show it.
void show_error_box(const std::string& title, const std::string& text);

}  // namespace engine::gfx
