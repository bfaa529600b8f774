// Match simulation speed, headless at 60 frames a second:
//   BM_Match120s        one whole match in MAP_2 (7,200 frames): frames per second, times real time,
//                       the busiest frame, heap allocations per frame, and where the frame goes
//   BM_FirstArenaFrame  the frame that brings an arena in (file, navigation mesh, objects)
//   BM_Stress           wandering runners and their trails in an open arena: a runner count, and
//                       either the fixed 400 x 400 arena or one sized for the density of 1,000
//                       runners in it; the runners come in over one drop interval (the steady
//                       state) or, for the 1,000 in the fixed arena, also all in one frame (so all
//                       drop, expire and go in the same frames: the worst case)
// Phases (see match_harness.h) are reported as shares of the frame and, for the stress runs, as
// milliseconds; per_runner_us is the mean frame over the runners in play.
#include <benchmark/benchmark.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_world.h"
#include "match/COM_1.h"
#include "match/refs.h"
#include "match_harness.h"

namespace {

using bench::Clock;
using bench::kDt;
using bench::PhaseTimes;
using bench::seconds;
using engine::Object;
using engine::Vec3;

constexpr int kMatchFrames = 7200;   // 120 s after setup
constexpr uint64_t kSeed = 7;

void report_phases(benchmark::State& state, const PhaseTimes& t) {
    state.counters["physics_%"] = 100.0 * t.physics / t.total();
    state.counters["update+nav_%"] = 100.0 * t.update_nav / t.total();
    state.counters["routines_%"] = 100.0 * t.late / t.total();
}

// ------------------------------------------------------------------------------ a whole match

void BM_Match120s(benchmark::State& state) {
    bench::DataFolder data("bench-match");
    engine::LogCapture log;  // the setup object's trigger log, kept off the terminal
    std::vector<double> busiest, p99, real_time_x, fps, allocs;
    PhaseTimes phases_all;
    size_t peak_runners = 0, peak_segments = 0, runners_at_end = 0, runners_made = 0;
    double setup_s = 0.0;
    for (auto _ : state) {
        auto w = bench::make_world();
        engine::Random::seed(kSeed);
        PhaseTimes phases;
        const Clock::time_point setup_begin = Clock::now();
        if (!bench::start_match(*w, "MAP_2", phases)) throw std::runtime_error("no MAP_2 match");
        setup_s = seconds(Clock::now() - setup_begin);

        uint64_t frame_allocs = 0;
        for (int frame = 1; frame <= kMatchFrames; ++frame) {
            bench::steer(*w, frame);
            const uint64_t before = bench::allocations();
            bench::timed_step(*w, phases);
            frame_allocs += bench::allocations() - before;
            if (frame % 300 == 0) {  // outside the timed frames
                size_t runners = 0;
                for (Object* o : w->all_objects())
                    if (o->get<Player>() && o->active_self()) ++runners;
                peak_runners = std::max(peak_runners, runners);
                peak_segments = std::max(peak_segments, w->find_with_tag("tail").size());
                log.clear();
            }
        }
        const double match_s = phases.total();
        state.SetIterationTime(match_s);
        busiest.push_back(phases.max_frame());
        p99.push_back(phases.percentile(0.99));
        real_time_x.push_back(double(kMatchFrames) * kDt / match_s);
        fps.push_back(double(kMatchFrames) / match_s);
        allocs.push_back(double(frame_allocs) / kMatchFrames);
        runners_at_end = bench::in_play(*w);
        runners_made = 0;  // the dead stay, parked and inactive
        for (Object* o : w->all_objects()) runners_made += o->get<Player>() ? 1 : 0;
        phases_all.physics += phases.physics;
        phases_all.update_nav += phases.update_nav;
        phases_all.late += phases.late;
        w.reset();
    }
    state.counters["frames/s"] = bench::median(fps);
    state.counters["x_real_time"] = bench::median(real_time_x);
    state.counters["busiest_ms"] = 1e3 * bench::median(busiest);
    state.counters["p99_ms"] = 1e3 * bench::median(p99);
    state.counters["allocs/frame"] = bench::median(allocs);
    state.counters["setup_ms"] = 1e3 * setup_s;
    state.counters["peak_runners"] = double(peak_runners);
    state.counters["peak_segments"] = double(peak_segments);
    state.counters["in_play_at_end"] = double(runners_at_end);
    state.counters["runners_made"] = double(runners_made);
    report_phases(state, phases_all);
}
BENCHMARK(BM_Match120s)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// --------------------------------------------------------------------- the first arena frame

void BM_FirstArenaFrame(benchmark::State& state) {
    bench::DataFolder data("bench-first-frame");
    engine::LogCapture log;
    const std::string arena = "MAP_" + std::to_string(state.range(0));
    std::vector<double> ms;
    for (auto _ : state) {
        auto w = bench::make_world();
        engine::Random::seed(kSeed);
        if (!bench::scenes(*w).load(arena)) throw std::runtime_error("no " + arena);
        const Clock::time_point begin = Clock::now();
        w->step(kDt);
        const double s = seconds(Clock::now() - begin);
        state.SetIterationTime(s);
        ms.push_back(1e3 * s);
        if (!bench::nav(*w).mesh()) throw std::runtime_error(arena + " has no navigation mesh");
        w.reset();
    }
    state.counters["median_ms"] = bench::median(ms);
}
BENCHMARK(BM_FirstArenaFrame)->DenseRange(1, 4)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------------------- many runners at once

constexpr float kBaseSize = 400.f;     // the fixed arena, and the one that holds 1,000 runners
constexpr int kBaseRunners = 1000;
constexpr float kPointSpacing = 20.f;  // navigation points on a 20 x 20 grid in the fixed arena

struct StressPayload {
    std::shared_ptr<engine::NavMesh> mesh;
};

void register_stress_arena(engine::World& w, const std::string& name, float size) {
    engine::SceneDef def;
    def.prepare = bench::prepare_step([size](std::atomic<float>&) -> bench::Prepared {
        engine::NavMeshInput in;
        in.ground.push_back({{0.f, -0.5f, 0.f}, {size, 1.f, size}, 0.f});
        const float h = size * 0.5f;
        in.obstacles.push_back({{0.f, 1.5f, -h - 0.5f}, {size + 2.f, 3.f, 1.f}, 0.f});
        in.obstacles.push_back({{0.f, 1.5f, h + 0.5f}, {size + 2.f, 3.f, 1.f}, 0.f});
        in.obstacles.push_back({{-h - 0.5f, 1.5f, 0.f}, {1.f, 3.f, size}, 0.f});
        in.obstacles.push_back({{h + 0.5f, 1.5f, 0.f}, {1.f, 3.f, size}, 0.f});
        // The large arenas would pass Recast's grid limit at the game's cell size; the floor is
        // open, so coarser cells change nothing the runners meet.
        in.cell_size = std::max(in.agent_radius / 2.f, size / 3000.f);
        bench::MeshBuilt built = bench::build_mesh(in);
        if (!built.mesh) return {nullptr, built.error};
        return {std::make_shared<StressPayload>(StressPayload{built.mesh}), {}};
    });
    def.build = [size](engine::World& world, engine::Scene&, const engine::ScenePayload& payload) {
        bench::nav(world).set_mesh(std::static_pointer_cast<StressPayload>(payload)->mesh);
        auto& points = world.create_object("Points");
        const int grid = std::max(1, int(std::lround(size / kPointSpacing)));
        const float step = size / float(grid);
        for (int i = 0; i < grid; ++i)
            for (int j = 0; j < grid; ++j) {
                auto& p = world.create_object("nav", &points);
                p.tag = "nav";
                p.transform().set_position({-size * 0.5f + step * (float(i) + 0.5f), 0.f,
                                            -size * 0.5f + step * (float(j) + 0.5f)});
            }
    };
    bench::scenes(w).register_scene(name, std::move(def));
}

// Bots as match setup makes them, each its own team, spread over the arena.
void add_stress_runners(engine::World& w, float size, int first, int count) {
    GAME_SUPER::Play_YN = true;
    const engine::Template tpl = w.resources().load("Player/MAIN_Player");
    const float half = size * 0.5f - 2.f;
    for (int i = first; i < first + count; ++i) {
        const Vec3 at{engine::Random::range(-half, half), 0.f, engine::Random::range(-half, half)};
        Object* runner = w.instantiate(tpl, at, engine::identity_rotation());
        auto* p = runner->get<Player>();
        p->Select_Player = engine::Random::range(1, 16);
        match_refs::show_skin(*runner, p->Select_Player);
        runner->child("MainCamera")->set_active(false);
        p->start_Navi();
        p->Player_name = "Stress_" + std::to_string(i);
        runner->child("COM_1")->add<COM_1>().Player_name = "Player_" + std::to_string(i);
        GAME_SUPER::ADD_Info(p->Player_name);
        bench::keep_in_play(w, *p);
    }
}

// Args: runners; 1 for the arena of constant density, 0 for the fixed one; over how many frames
// the runners come in.
void BM_Stress(benchmark::State& state) {
    bench::DataFolder data("bench-stress");
    engine::LogCapture log;
    const int runners = int(state.range(0));
    const bool dense = state.range(1) != 0;
    const int spread = int(state.range(2));
    const float size = dense ? kBaseSize * std::sqrt(float(runners) / kBaseRunners) : kBaseSize;
    auto w = bench::make_world();
    register_stress_arena(*w, "Stress", size);
    engine::Random::seed(kSeed);
    if (!bench::scenes(*w).load("Stress")) throw std::runtime_error("no stress arena");
    w->step(kDt);
    PhaseTimes phases;
    bench::add_probes(*w, phases);
    const Clock::time_point setup_begin = Clock::now();
    for (int f = 0; f < spread; ++f) {
        const int first = runners * f / spread;
        add_stress_runners(*w, size, first, runners * (f + 1) / spread - first);
        w->step(kDt);
    }
    const double setup_s = seconds(Clock::now() - setup_begin);
    // Trails at full length: 3 s of segments and the first blasts.
    for (int i = 0; i < 210; ++i) w->step(kDt);
    phases = PhaseTimes{};

    uint64_t allocs = 0;
    for (auto _ : state) {
        const uint64_t before = bench::allocations();
        const Clock::time_point begin = Clock::now();
        w->step(kDt);
        const Clock::time_point end = Clock::now();
        allocs += bench::allocations() - before;
        phases.frame(begin, end);
        state.SetIterationTime(seconds(end - begin));
    }
    const double frames = double(phases.frames.size());
    const double playing = double(bench::in_play(*w));
    state.counters["mean_ms"] = 1e3 * phases.total() / frames;
    state.counters["busiest_ms"] = 1e3 * phases.max_frame();
    state.counters["physics_ms"] = 1e3 * phases.physics / frames;
    state.counters["update+nav_ms"] = 1e3 * phases.update_nav / frames;
    state.counters["routines_ms"] = 1e3 * phases.late / frames;
    state.counters["per_runner_us"] = 1e6 * phases.total() / frames / std::max(1.0, playing);
    state.counters["allocs/frame"] = double(allocs) / frames;
    state.counters["setup_ms"] = 1e3 * setup_s;
    state.counters["arena_m"] = double(size);
    state.counters["in_play"] = playing;
    state.counters["segments"] = double(w->find_with_tag("tail").size());
    state.counters["objects"] = double(w->all_objects().size());
    report_phases(state, phases);
}
BENCHMARK(BM_Stress)
    ->ArgNames({"runners", "dense", "spread"})
    ->Args({1000, 0, 1})
    ->Args({1000, 0, 12})
    ->Args({60, 1, 12})
    ->Args({250, 1, 12})
    ->Args({1000, 1, 12})
    ->Args({4000, 1, 12})
    ->Args({60, 0, 12})
    ->Args({250, 0, 12})
    ->Args({4000, 0, 12})
    ->UseManualTime()
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
