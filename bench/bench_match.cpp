// Match simulation speed, headless at 60 frames a second:
//   BM_Match120s      one whole match in MAP_2 (7,200 frames): frames per second, times real time,
//                     the busiest frame, and where the frame goes (phases of World::step)
//   BM_Stress1000     a 400 x 400 open arena with 1,000 wandering runners and their trails
//
// Phases are timed from inside the frame: a probe component that updates first marks the end of
// the creation steps and physics, a frame system after the navigation marks the end of the
// components' update() plus the crowd; the rest is routines, destructions and scene switches.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/content.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_manager.h"
#include "hud/GAME_MENU.h"
#include "match/COM_1.h"
#include "match/GAME_SUPER.h"
#include "match/Player.h"
#include "match/layers.h"
#include "match/refs.h"
#include "platform/data_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
using engine::Object;
using engine::Vec2;
using engine::Vec3;

constexpr float kDt = 1.f / 60.f;
constexpr int kMatchFrames = 7200;   // 120 s after setup
constexpr uint64_t kSeed = 7;
// Bodies on this layer collect pickups but are never hit: the human lives the whole 120 s (its
// death would end the match) and the stress runners stay a thousand.
constexpr int kPickupsOnlyLayer = 9;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

class DataFolder {
public:
    DataFolder() : path_(std::filesystem::temp_directory_path() / ("ta-bench-match-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
        platform::set_persistent_data_path(path_.string());
    }
    ~DataFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

private:
    std::filesystem::path path_;
};

// ------------------------------------------------------------------------ timing inside a frame

struct PhaseTimes {
    Clock::time_point after_physics, after_nav;
    double physics = 0.0;      // creation steps + fixed physics steps (overlap callbacks included)
    double update_nav = 0.0;   // components' update() + navigation crowd
    double late = 0.0;         // routines, destructions, scene switches
    std::vector<double> frames;

    void frame(Clock::time_point begin, Clock::time_point end) {
        physics += seconds(after_physics - begin);
        update_nav += seconds(after_nav - after_physics);
        late += seconds(end - after_nav);
        frames.push_back(seconds(end - begin));
    }
    double total() const { return physics + update_nav + late; }
    double max_frame() const { return frames.empty() ? 0.0 : *std::max_element(frames.begin(), frames.end()); }
    double percentile(double p) const {
        if (frames.empty()) return 0.0;
        std::vector<double> sorted = frames;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
    }
};

class PhaseProbe : public engine::Component {
public:
    PhaseTimes* times = nullptr;
    void update() override { times->after_physics = Clock::now(); }
    const char* type_name() const override { return "PhaseProbe"; }
};

// Call before anything that updates is created, so the probe updates first.
void add_probes(engine::World& w, PhaseTimes& times) {
    w.create_object("PhaseProbe").add<PhaseProbe>().times = &times;
    w.add_frame_system([&times](float) { times.after_nav = Clock::now(); });
}

void timed_step(engine::World& w, PhaseTimes& times) {
    const Clock::time_point begin = Clock::now();
    w.step(kDt);
    times.frame(begin, Clock::now());
}

void report_phases(benchmark::State& state, const PhaseTimes& t) {
    state.counters["physics_%"] = 100.0 * t.physics / t.total();
    state.counters["update+nav_%"] = 100.0 * t.update_nav / t.total();
    state.counters["routines_%"] = 100.0 * t.late / t.total();
}

std::unique_ptr<engine::World> make_world() {
    auto w = std::make_unique<engine::World>();
    content::register_content(*w);
    w->scenes().set_threaded(false);
    GAME_SUPER::Class_Init();
    GAME_MENU::GAMER_OVER = false;
    return w;
}

void keep_in_play(engine::World& w, Player& p) {
    w.physics().set_layers_report(kPickupsOnlyLayer, match_layers::kPickup, true);
    auto* body = p.object().get<engine::Collider>();
    body->layer = kPickupsOnlyLayer;
    body->changed();
}

size_t in_play(engine::World& w) {
    size_t n = 0;
    for (Object* o : w.all_objects())
        if (auto* p = o->get<Player>(); p && p->is_Player && o->active_self()) ++n;
    return n;
}

// ------------------------------------------------------------------------------ a whole match

// The human's finger: a new drag every two seconds, each turned by the golden angle, so the
// leader roams the arena and picks things up as a player would.
void steer(engine::World& w, int frame) {
    constexpr int kFramesPerDrag = 120;
    const Vec2 centre{640.f, 360.f};
    engine::Input& in = w.input();
    const int phase = frame % kFramesPerDrag;
    if (phase == 0) {
        if (in.held()) in.pointer_up(in.position());
        in.pointer_down(centre);
    } else if (phase == 1) {
        const float a = 2.39996f * float(frame / kFramesPerDrag);
        in.pointer_move(centre + 100.f * Vec2(std::cos(a), std::sin(a)));
    }
}

void BM_Match120s(benchmark::State& state) {
    DataFolder data;
    engine::LogCapture log;  // the setup object's trigger log, kept off the terminal
    std::vector<double> busiest, p99, real_time_x, fps;
    PhaseTimes phases_all;
    size_t peak_runners = 0, peak_segments = 0, runners_at_end = 0, runners_made = 0;
    double setup_s = 0.0;
    for (auto _ : state) {
        auto w = make_world();
        engine::Random::seed(kSeed);
        const Clock::time_point setup_begin = Clock::now();
        if (!w->scenes().load("MAP_2")) throw std::runtime_error("no MAP_2");
        w->step(kDt);  // the arena: file, navigation mesh, objects
        PhaseTimes phases;
        add_probes(*w, phases);
        w->step(kDt);  // setup and the leaders' creation steps, reported apart
        setup_s = seconds(Clock::now() - setup_begin);
        Player* human = w->find_first<Player>();
        if (!human || !human->ORG_PLAYER) throw std::runtime_error("no human leader");
        keep_in_play(*w, *human);

        for (int frame = 1; frame <= kMatchFrames; ++frame) {
            steer(*w, frame);
            timed_step(*w, phases);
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
        runners_at_end = in_play(*w);
        runners_made = 0;  // the dead stay, parked and inactive
        for (Object* o : w->all_objects()) runners_made += o->get<Player>() ? 1 : 0;
        phases_all.physics += phases.physics;
        phases_all.update_nav += phases.update_nav;
        phases_all.late += phases.late;
        w.reset();
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["frames/s"] = median(fps);
    state.counters["x_real_time"] = median(real_time_x);
    state.counters["busiest_ms"] = 1e3 * median(busiest);
    state.counters["p99_ms"] = 1e3 * median(p99);
    state.counters["setup_ms"] = 1e3 * setup_s;
    state.counters["peak_runners"] = double(peak_runners);
    state.counters["peak_segments"] = double(peak_segments);
    state.counters["in_play_at_end"] = double(runners_at_end);
    state.counters["runners_made"] = double(runners_made);
    report_phases(state, phases_all);
}
BENCHMARK(BM_Match120s)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------------- a thousand runners at once

constexpr float kStressSize = 400.f;
constexpr int kStressRunners = 1000;
constexpr int kStressGrid = 20;   // 20 x 20 navigation points

struct StressPayload {
    std::shared_ptr<engine::NavMesh> mesh;
};

void register_stress_arena(engine::World& w) {
    engine::SceneDef def;
    def.prepare = [](std::string& error, std::atomic<float>&) -> engine::ScenePayload {
        engine::NavMeshInput in;
        in.ground.push_back({{0.f, -0.5f, 0.f}, {kStressSize, 1.f, kStressSize}, 0.f});
        const float h = kStressSize * 0.5f;
        in.obstacles.push_back({{0.f, 1.5f, -h - 0.5f}, {kStressSize + 2.f, 3.f, 1.f}, 0.f});
        in.obstacles.push_back({{0.f, 1.5f, h + 0.5f}, {kStressSize + 2.f, 3.f, 1.f}, 0.f});
        in.obstacles.push_back({{-h - 0.5f, 1.5f, 0.f}, {1.f, 3.f, kStressSize}, 0.f});
        in.obstacles.push_back({{h + 0.5f, 1.5f, 0.f}, {1.f, 3.f, kStressSize}, 0.f});
        auto payload = std::make_shared<StressPayload>();
        payload->mesh = engine::build_nav_mesh(in, error);
        return payload->mesh ? payload : nullptr;
    };
    def.build = [](engine::World& world, engine::Scene&, const engine::ScenePayload& payload) {
        world.nav().set_mesh(std::static_pointer_cast<StressPayload>(payload)->mesh);
        auto& points = world.create_object("Points");
        const float step = kStressSize / kStressGrid;
        for (int i = 0; i < kStressGrid; ++i)
            for (int j = 0; j < kStressGrid; ++j) {
                auto& p = world.create_object("nav", &points);
                p.tag = "nav";
                p.transform().set_position({-kStressSize * 0.5f + step * (float(i) + 0.5f), 0.f,
                                            -kStressSize * 0.5f + step * (float(j) + 0.5f)});
            }
    };
    w.scenes().register_scene("Stress_1000", std::move(def));
}

// Bots as match setup makes them, each its own team, spread over the arena.
void add_stress_runners(engine::World& w, int first, int count) {
    GAME_SUPER::Play_YN = true;
    const engine::Template tpl = w.resources().load("Player/MAIN_Player");
    const float half = kStressSize * 0.5f - 2.f;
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
        keep_in_play(w, *p);
    }
}

// Arg: over how many frames the runners come in. 1: all in one frame, so all drop, expire and go
// in the same frames (the worst case); 12: spread over one drop interval, the steady state.
void BM_Stress1000(benchmark::State& state) {
    DataFolder data;
    engine::LogCapture log;
    auto w = make_world();
    register_stress_arena(*w);
    engine::Random::seed(kSeed);
    if (!w->scenes().load("Stress_1000")) throw std::runtime_error("no stress arena");
    w->step(kDt);
    PhaseTimes phases;
    add_probes(*w, phases);
    const int spread = int(state.range(0));
    const Clock::time_point setup_begin = Clock::now();
    for (int f = 0; f < spread; ++f) {
        const int first = kStressRunners * f / spread;
        add_stress_runners(*w, first, kStressRunners * (f + 1) / spread - first);
        w->step(kDt);
    }
    const double setup_s = seconds(Clock::now() - setup_begin);
    // Trails at full length: 3 s of segments and the first blasts.
    for (int i = 0; i < 210; ++i) w->step(kDt);
    phases = PhaseTimes{};

    for (auto _ : state) {
        const Clock::time_point begin = Clock::now();
        w->step(kDt);
        const Clock::time_point end = Clock::now();
        phases.frame(begin, end);
        state.SetIterationTime(seconds(end - begin));
    }
    state.counters["busiest_ms"] = 1e3 * phases.max_frame();
    state.counters["setup_ms"] = 1e3 * setup_s;
    state.counters["in_play"] = double(in_play(*w));
    state.counters["segments"] = double(w->find_with_tag("tail").size());
    state.counters["objects"] = double(w->all_objects().size());
    report_phases(state, phases);
}
BENCHMARK(BM_Stress1000)->Arg(1)->Arg(12)->UseManualTime()->Iterations(120)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
