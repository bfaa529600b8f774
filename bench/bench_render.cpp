// Frame time of the windowed driver on a match-sized scene: ground, walls, twelve runners,
// thirty pickups, N trail segments in twelve team colours and the HUD, at 1280x720 with vsync
// off. Reports the median, 95th percentile and fastest frame (render + present, each waited for until
// drawn) and the draw calls. BM_RenderFrame sees the whole arena from high up; BM_RenderFollow
// from where a match's camera follows one runner, which sees a part of it.
// Without a display it renders through SDL's offscreen (EGL) driver.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine_api.h"
#include "engine/core/renderer.h"
#include "engine/core/world.h"
#include "engine/gfx/window.h"
#if __has_include("engine/gfx/ui_font.h")   // newer revisions hand the window its font
#include "engine/gfx/ui_font.h"
#define TA_BENCH_UI_FONT 1
#endif
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"

namespace {

using namespace engine;

MeshRenderer& add_mesh(Object& o, MeshKind kind, Color color) {
    auto& r = o.add<MeshRenderer>();
    r.mesh = kind;
    r.material().color = color;
    return r;
}

Color team_color(int team) {
    const float h = float(team) / 12.f * 6.f;
    const float x = 1.f - std::abs(std::fmod(h, 2.f) - 1.f);
    const int sector = int(h);
    const Vec3 rgb = sector == 0 ? Vec3(1, x, 0) : sector == 1 ? Vec3(x, 1, 0) : sector == 2 ? Vec3(0, 1, x)
                   : sector == 3 ? Vec3(0, x, 1) : sector == 4 ? Vec3(x, 0, 1) : Vec3(1, 0, x);
    return {rgb, 1.f};
}

void build_match(World& w, int segments) {
    auto& cam = w.create_object("MainCamera");
    cam.add<Camera>();
    cam.transform().set_position({0.f, 26.f, -11.f});
    cam.transform().look_at({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f});
    w.create_object("Light").add<Light>();
    auto& ground = w.create_object("Ground");
    add_mesh(ground, MeshKind::Plane, {0.35f, 0.5f, 0.35f, 1.f});
    ground.transform().set_local_scale({5.f, 1.f, 5.f});
    for (int side = 0; side < 4; ++side) {
        auto& wall = w.create_object("Wall");
        add_mesh(wall, MeshKind::Cube, {0.6f, 0.6f, 0.65f, 1.f});
        const bool along_x = side < 2;
        const float at = side % 2 ? 25.f : -25.f;
        wall.transform().set_position(along_x ? Vec3(0.f, 1.f, at) : Vec3(at, 1.f, 0.f));
        wall.transform().set_local_scale(along_x ? Vec3(50.f, 2.f, 0.5f) : Vec3(0.5f, 2.f, 50.f));
    }
    // Segments lie along each team's winding path, as trails do.
    for (int i = 0; i < segments; ++i) {
        const int team = i % 12;
        const float t = float(i / 12) * 0.08f;
        auto& s = w.create_object("Player " + std::to_string(team));
        s.tag = "tail";
        add_mesh(s, MeshKind::Cube, team_color(team));
        const float r = 4.f + float(team) * 1.6f + std::sin(t * 3.f);
        s.transform().set_position({std::cos(t + float(team)) * r, 0.25f, std::sin(t + float(team)) * r});
        s.transform().set_local_scale({0.5f, 0.5f, 0.5f});
    }
    for (int team = 0; team < 12; ++team) {
        auto& runner = w.create_object("MAIN_Player");
        runner.transform().set_position({float(team) * 3.f - 16.f, 0.f, 8.f});
        auto& body = w.create_object("Body", &runner);
        add_mesh(body, MeshKind::Capsule, team_color(team));
        body.transform().set_local_position({0.f, 0.8f, 0.f});
        body.transform().set_local_scale({0.9f, 0.8f, 0.9f});
        auto& shadow = w.create_object("Players", &runner);
        add_mesh(shadow, MeshKind::Cylinder, {0.f, 0.f, 0.f, 0.35f});
        shadow.transform().set_local_scale({0.9f, 0.02f, 0.9f});
        auto& marker = w.create_object("waygo", &runner);
        add_mesh(marker, MeshKind::Cone, {1.f, 1.f, 1.f, 0.8f});
        marker.transform().set_local_position({0.f, 0.05f, 2.6f});
        marker.transform().set_local_rotation(euler_degrees(90.f, 0.f, 0.f));
        marker.transform().set_local_scale({0.6f, 0.6f, 0.05f});
    }
    for (int i = 0; i < 30; ++i) {
        auto& p = w.create_object("Plus_Item");
        add_mesh(p, MeshKind::Sphere, {1.f, 0.85f, 0.1f, 1.f});
        p.transform().set_position({float(i % 6) * 7.f - 18.f, 0.5f, float(i / 6) * 7.f - 14.f});
    }
    auto& canvas = w.create_object("Canvas");
    canvas.add<Canvas>();
    auto& timer = w.create_object("Timer", &canvas);
    add_ui_rect(timer, {0.5f, 1.f}, {0.5f, 1.f}, {0.f, -10.f}, {300.f, 60.f});
    timer.add<Text>().text = "Time 1 : 37";
    auto& board = w.create_object("Borad", &canvas);
    add_ui_rect(board, {0.f, 1.f}, {0.f, 1.f}, {10.f, -10.f}, {320.f, 260.f});
    board.add<Image>().color = {0.f, 0.f, 0.f, 0.4f};
    const char* const names[] = {"Player", "Gem젬", "김민준", "Bot 7", "이서연"};
    for (int r = 0; r < 5; ++r) {
        auto& row = w.create_object("Row", &board);
        add_ui_rect(row, {0.f, 1.f}, {0.f, 1.f}, {10.f, -10.f - 50.f * float(r)}, {300.f, 40.f});
        row.add<Image>().color = team_color(r);
        auto& text = row.add<Text>();
        text.text = std::to_string(r + 1) + ")  " + std::to_string(90 - 10 * r) + " # " + names[r];
        text.alignment = TextAlign::MiddleLeft;
    }
    auto& menu = w.create_object("Menu_Btn", &canvas);
    add_ui_rect(menu, {1.f, 1.f}, {1.f, 1.f}, {-10.f, -10.f}, {160.f, 70.f});
    menu.add<Image>().color = {0.2f, 0.4f, 0.9f, 1.f};
    menu.add<Button>();
}

// The window saves the case's picture through the writer it is given (newer revisions); a plain
// write serves a benchmark's scratch folder.
template <class Options>
void give_file_writer(Options& options) {
    if constexpr (requires { options.write_file; })
        options.write_file = [](const std::string& path, std::span<const unsigned char> bytes) {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            out.close();
            return out ? Status::ok() : Status::fail("could not write " + path);
        };
}

// One window a process, of the first size asked for (run other sizes with a filter on width).
gfx::Window& window(int width = 1280, int height = 720) {
    static gfx::Window w;
    static int open_width = 0, open_height = 0;
    if (!w.is_open() && open_width == 0) {
        gfx::WindowOptions options;
        options.width = open_width = width;
        options.height = open_height = height;
        options.vsync = false;
        options.resizable = false;
        give_file_writer(options);
#ifdef TA_BENCH_ENGINE_NOW
        options.paced = false;   // the frame's own cost, not the 60 Hz sleep
#ifdef TA_BENCH_UI_FONT
        if (auto font = gfx::load_ui_font()) options.font = std::move(*font);
#endif
        if (const auto opened = w.open(options); !opened) std::fprintf(stderr, "bench_render: %s\n", opened.error.c_str());
#else
        if (std::string error; !w.open(options, error)) std::fprintf(stderr, "bench_render: %s\n", error.c_str());
#endif
    }
    return w;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// The match's follow view (12.5 up, 5 back, aimed 4 ahead, 55 degrees high) over a runner
// heading +z partway out on the rings of segments.
void follow_runner(World& w) {
    Camera* cam = w.find_first<Camera>();
    const Vec3 target{10.f, 0.f, -2.f};
    cam->object().transform().set_position(target + Vec3(0.f, 12.5f, -5.f));
    cam->object().transform().look_at(target, {0.f, 0.f, 1.f});
    cam->fov_degrees = 55.f;
}

// The arena's look in a match: the ground's tiles and the walls' bands, as the presenter restyles
// them.
void restyle_arena(const World& w, gfx::Decor& decor) {
    for (const Object* o : w.all_objects())
        if (o->name == "Ground") decor.restyle[o].surface = gfx::Surface::Floor;
        else if (o->name == "Wall") decor.restyle[o].surface = gfx::Surface::Wall;
}

void measure(benchmark::State& state, int width, bool follow, bool surfaces = false) {
    gfx::Window& win = window(width, width * 9 / 16);
    if (!win.is_open()) {
        state.SkipWithError("no window");
        return;
    }
    if (win.drawable_size().x != float(width)) {
        state.SkipWithError("the window has another size: run one width a process");
        return;
    }
    World world;
    build_match(world, int(state.range(0)));
    if (follow) follow_runner(world);
    world.step(1.f / 60.f);   // a scene shows once its creation steps ran
    gfx::Decor decor;
    if (surfaces) restyle_arena(world, decor);
    win.set_decor(surfaces ? &decor : nullptr);
    for (int i = 0; i < 3; ++i) {   // font atlas and buffers settle first
        win.poll_events(world);
        win.render(world);
    }
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        win.poll_events(world);
        win.render(world);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    // TA_RENDER_SHOTS=DIR keeps the case's picture, so a change meant to leave it alone can be
    // checked pixel for pixel.
    if (const char* dir = std::getenv("TA_RENDER_SHOTS"); dir && *dir) {
        const std::string file = std::string(dir) + "/" + (follow ? "follow" : "frame") + (surfaces ? "-surfaces" : "") +
                                 "-" + std::to_string(state.range(0)) + "-" + std::to_string(width) + ".png";
#ifdef TA_BENCH_ENGINE_NOW
        if (const auto saved = win.save_screenshot(world, file); !saved) state.SkipWithError(saved.error.c_str());
#else
        if (std::string error; !win.save_screenshot(world, file, error)) state.SkipWithError(error.c_str());
#endif
    }
    state.SetLabel(win.gl_renderer());
    const gfx::FrameStats& s = win.stats();
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p95_ms"] = percentile(ms, 0.95);
    state.counters["min_ms"] = percentile(ms, 0.0);   // what is left of the frame on a shared core
    state.counters["draw_calls"] = s.scene_draw_calls + s.ui_draw_calls;
    state.counters["instances"] = s.instances;
    win.set_decor(nullptr);
}

// Args: segments, the window's width (16:9) and the arena's surfaces (1: patterned as in a match).
// The same scene at several sizes tells whether the frame goes on fragments (it grows with the
// pixels) or on vertices and the driver (it does not).
void BM_RenderFrame(benchmark::State& state) {
    measure(state, state.range(1) ? int(state.range(1)) : 1280, false, state.range(2) != 0);
}
BENCHMARK(BM_RenderFrame)
    ->ArgNames({"segments", "width", "surfaces"})
    ->Args({1000, 1280, 0})
    ->Args({3000, 1280, 0})
    ->Args({6000, 1280, 0})
    ->Args({3000, 640, 0})
    ->Args({3000, 1920, 0})
    ->Args({0, 1280, 0})
    ->Args({3000, 1280, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// Args: segments, and the arena's surfaces (1: patterned as in a match); at 1280x720.
void BM_RenderFollow(benchmark::State& state) { measure(state, 1280, true, state.range(1) != 0); }
BENCHMARK(BM_RenderFollow)
    ->ArgNames({"segments", "surfaces"})
    ->Args({3000, 0})
    ->Args({6000, 0})
    ->Args({3000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
