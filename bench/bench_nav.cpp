// Navigation: mesh build per arena, crowd cost per agent while wandering, surface moves.
#include <benchmark/benchmark.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/arena_file.h"
#include "engine_api.h"
#include "engine/nav/nav_crowd.h"
#include "engine/nav/nav_mesh.h"

namespace {

using engine::Vec3;

constexpr float kDt = 1.f / 60.f;
const char* const kArenas[] = {"MAP_1", "MAP_2", "MAP_3", "MAP_4"};

// The index is not range-checked, so it must stay within 0..3. An arena that cannot be read throws
// with the reader's message, which ends the whole benchmark run instead of timing an empty arena.
content::ArenaDesc load(int arena) {
    bench::ArenaRead read = bench::read_arena(content::arena_path(kArenas[arena]));
    if (!read.desc) throw std::runtime_error(read.error);
    return *read.desc;
}

// A cell_size of 0 leaves the choice to the mesh builder. A failed build throws, so callers can
// use the returned mesh without a null check.
std::shared_ptr<engine::NavMesh> build(const content::ArenaDesc& arena, float cell_size = 0.f) {
    engine::NavMeshInput in = content::to_nav_input(arena);
    in.cell_size = cell_size;
    bench::MeshBuilt built = bench::build_mesh(in);
    if (!built.mesh) throw std::runtime_error(built.error);
    return built.mesh;
}

// Args: arena index, cell size in hundredths of a unit (0: the default, half the agent radius).
void BM_BuildNavMesh(benchmark::State& state) {
    const content::ArenaDesc arena = load(static_cast<int>(state.range(0)));
    // 17 becomes 0.17 units.
    const float cell = static_cast<float>(state.range(1)) / 100.f;
    int polys = 0;
    for (auto _ : state) {
        auto mesh = build(arena, cell);
        polys = mesh->poly_count();
        benchmark::DoNotOptimize(mesh);
    }
    state.SetLabel(kArenas[state.range(0)]);
    state.counters["polys"] = polys;
}
BENCHMARK(BM_BuildNavMesh)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 17}})
    ->Unit(benchmark::kMillisecond);

// Runners wandering as bots do: a new random nav point whenever within 0.5 of the current one.
struct Wander {
    engine::NavCrowd crowd;
    // agents and targets run in parallel: index i is the same runner in both.
    std::vector<engine::AgentHandle> agents;
    std::vector<Vec3> targets;
    // Held by reference: the points must outlive the Wander, and their vector must not move
    // meanwhile.
    const std::vector<Vec3>& nav;
    // The fixed seed gives each Wander the same sequence of draws, so runs with different settings
    // start from the same places.
    std::mt19937 rng{12345};
    long arrivals = 0;

    Wander(std::shared_ptr<engine::NavMesh> mesh, const std::vector<Vec3>& points, int count,
           engine::Avoidance avoidance, uint8_t steering)
        : crowd(std::move(mesh), engine::CrowdOptions{.steering = steering}), nav(points) {
        std::uniform_real_distribution<float> jitter(-3.f, 3.f);
        engine::AgentParams params;
        params.avoidance = avoidance;
        for (int i = 0; i < count; ++i) {
            // With more agents than points the index wraps round: with 50 points, agent 50 starts
            // at point 0 again. The jitter, up to 3 units each way on x and z, keeps those sharing
            // a point from starting stacked. The list must not be empty, here for the modulo and
            // in pick() for size() - 1.
            const Vec3 at = nav[static_cast<size_t>(i) % nav.size()] + Vec3{jitter(rng), 0.f, jitter(rng)};
            agents.push_back(crowd.add_agent(at, params));
            targets.push_back(pick());
            crowd.set_destination(agents.back(), targets.back());
        }
    }
    Vec3 pick() { return nav[std::uniform_int_distribution<size_t>(0, nav.size() - 1)(rng)]; }
    void step() {
        for (size_t i = 0; i < agents.size(); ++i) {
            if (glm::distance(crowd.position(agents[i]), targets[i]) > 0.5f) continue;
            ++arrivals;
            targets[i] = pick();
            crowd.set_destination(agents[i], targets[i]);
        }
        // Runs after the retargeting, so a runner that has just arrived already heads for its new
        // point in this update.
        crowd.update(kDt);
    }
};

// Args: arena index, agents, avoidance (0 none, 1..4 Detour quality 0..3), steering flags.
void BM_CrowdWander(benchmark::State& state) {
    // The library may call this function several times per argument set while it settles the
    // iteration count; the statics load and build the arenas once, outside the timed loop. All
    // four are pushed before a Wander takes its reference into arenas, so no later growth can move
    // them.
    static std::vector<content::ArenaDesc> arenas;
    static std::vector<std::shared_ptr<engine::NavMesh>> meshes;
    if (arenas.empty())
        for (int i = 0; i < 4; ++i) {
            arenas.push_back(load(i));
            meshes.push_back(build(arenas.back()));
        }
    const auto arena = static_cast<size_t>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    Wander w(meshes[arena], arenas[arena].nav_points, count, static_cast<engine::Avoidance>(state.range(2)),
             static_cast<uint8_t>(state.range(3)));
    for (int i = 0; i < 120; ++i) w.step();  // spread out and get paths first
    // Arrivals of the two simulated seconds of warm-up do not count.
    w.arrivals = 0;
    long frames = 0;
    for (auto _ : state) {
        w.step();
        ++frames;
    }
    state.SetLabel(kArenas[arena]);
    // The inverted rate is seconds per agent per step: 600 frames of 120 agents in 0.72 s are
    // 72,000 agent steps, so 10 microseconds each.
    state.counters["per_agent"] =
        benchmark::Counter(static_cast<double>(frames) * count, benchmark::Counter::kIsRate |
                                                                    benchmark::Counter::kInvert);
    // How well they get around: arrivals per agent per simulated minute.
    state.counters["arrivals"] = static_cast<double>(w.arrivals) / count / (frames * kDt / 60.0);
}

// Each set adds one flag to the one before, so the difference between neighbouring rows is the
// cost of that flag.
constexpr int64_t kTurns = engine::kAnticipateTurns;
constexpr int64_t kVis = kTurns | engine::kOptimizeVisibility;
constexpr int64_t kVisTopo = kVis | engine::kOptimizeTopology;
constexpr int64_t kAll = kVisTopo | engine::kSeparation;
BENCHMARK(BM_CrowdWander)
    ->ArgNames({"arena", "agents", "avoid", "flags"})
    // Detour's four avoidance qualities with the default steering (none: flags 1 below).
    ->ArgsProduct({{0}, {12, 120, 1000}, {1, 2, 3, 4}, {engine::kDefaultSteering}})
    // Steering flags considered, without avoidance, in the open arena and in the maze.
    ->ArgsProduct({{0, 3}, {12, 120, 1000}, {0}, {0, kTurns, kVis, kVisTopo, kAll}})
    ->Unit(benchmark::kMicrosecond);

void BM_MoveAlongSurface(benchmark::State& state) {
    static const content::ArenaDesc arena = load(0);
    static const auto mesh = build(arena);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> step(-0.15f, 0.15f);
    engine::SurfacePoint at = *mesh->closest_point(arena.start_points[0]);
    for (auto _ : state) {
        // Each move starts from the last result, so the point walks on across the mesh; the two
        // random draws are part of the measured time.
        at = mesh->move_along_surface(at, at.position + Vec3{step(rng), 0.f, step(rng)});
        benchmark::DoNotOptimize(at);
    }
}
BENCHMARK(BM_MoveAlongSurface);

}  // namespace

BENCHMARK_MAIN();
