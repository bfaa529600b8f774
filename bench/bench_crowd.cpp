// Path quality of the bots against what their crowd costs, per arena over many seeded matches
// (120 s each, the human kept in play and steered as in bench_match). Every frame looks at each
// runner that wanders (bots and followers, in play):
//   speed_mean     distance covered over time, units a second
//   stalls/min     spans of 2 s or more under 1 unit a second, per runner-minute
//   arrivals/min   new targets drawn on reaching the old one (within its 0.5 reach), per runner-minute
//   retargets/min  new targets drawn anywhere else (the evasion sensor), per runner-minute
//   stuck_share    of the bots in play, sampled every 0.5 s once seen for 2 s, the share that moved
//                  under 1 unit in the last 2 s (a bot pinned on a wall or another bot), per cent
//   crowd_us       components' update() plus the crowd step, a frame (the crowd is nearly all of it)
//   crowd_us/agent the same over the wandering runners in play
// TA_CROWD="FRAMES_PER_STEP,NEIGHBOUR_RANGE" measures another crowd than the arenas' own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "match_harness.h"
#if __has_include("content/arena_crowd.h")
#include "content/arena_crowd.h"
#define TA_BENCH_ARENA_CROWD 1
#endif

namespace {

using bench::kDt;
using bench::PhaseTimes;
using engine::Object;
using engine::ObjectRef;
using engine::Vec3;

constexpr int kMatchFrames = 7200;
constexpr int kSeeds = 100;   // at 40 seeds an arena's figures still moved by up to 4 % between seed sets
constexpr float kStallSpeed = 1.f;
constexpr float kStallSeconds = 2.f;
constexpr float kArrivalReach = 0.5f;

constexpr int kSampleFrames = 30;            // 0.5 s at the benchmark's 60 Hz
constexpr int kStuckSamples = 4;             // 2 s back
constexpr float kStuckDistance = 1.f;

struct Track {
    Vec3 last{0.f};
    Vec3 samples[kStuckSamples + 1]{};       // ring of positions at the last sample times
    int sampled = 0;                         // samples since the runner was last seen in play
    int seen_at = 0;                         // the frame it was last seen in play
    ObjectRef target;
    Vec3 target_at{0.f};
    float slow_for = 0.f;
    bool stalled = false;
};

struct Quality {
    double runner_seconds = 0.0, distance = 0.0;
    double stalls = 0.0, arrivals = 0.0, retargets = 0.0;
    double crowd_seconds = 0.0, agent_frames = 0.0, frames = 0.0;
    double stuck_samples = 0.0, samples = 0.0;

    void observe(const std::vector<engine::ComponentRef<Player>>& runners, std::unordered_map<uint32_t, Track>& tracks,
                 int frame) {
        for (const auto& ref : runners) {
            Player* p = ref.get();
            if (!p || p->ORG_PLAYER || !p->is_Player || !p->object().active_self() || !p->taget_pos) continue;
            const Vec3 at = p->transform().position();
            auto [it, fresh] = tracks.try_emplace(ref.id.index);
            Track& t = it->second;
            if (fresh) {
                t = Track{};
                t.last = at;
                t.target = p->taget_pos;
                t.target_at = p->taget_pos->transform().position();
                t.seen_at = frame;
                continue;
            }
            if (t.seen_at != frame - 1) t.sampled = 0;  // out of play in between: its 2 s start again
            t.seen_at = frame;
            if (frame % kSampleFrames == 0) {
                t.samples[t.sampled % (kStuckSamples + 1)] = at;
                if (++t.sampled > kStuckSamples) {
                    const Vec3& then = t.samples[(t.sampled - 1 - kStuckSamples) % (kStuckSamples + 1)];
                    samples += 1.0;
                    if (glm::distance(at, then) < kStuckDistance) stuck_samples += 1.0;
                }
            }
            agent_frames += 1.0;
            const float step = glm::distance(at, t.last);
            distance += step;
            runner_seconds += kDt;
            if (step / kDt < kStallSpeed) {
                t.slow_for += kDt;
                if (t.slow_for >= kStallSeconds && !t.stalled) {
                    stalls += 1.0;
                    t.stalled = true;
                }
            } else {
                t.slow_for = 0.f;
                t.stalled = false;
            }
            if (!(p->taget_pos == t.target)) {
                // The wander routine runs after navigation, so it judged arrival where the runner
                // stands now. (Judging it one frame back, as this did, counted an arrival only if
                // the last frame's move was short, which made the figure follow the crowd's step
                // schedule rather than the paths.)
                if (glm::distance(at, t.target_at) <= kArrivalReach + 0.01f) arrivals += 1.0;
                else retargets += 1.0;
                t.target = p->taget_pos;
                t.target_at = p->taget_pos->transform().position();
            }
            t.last = at;
        }
    }
};

std::vector<engine::ComponentRef<Player>> runners_of(engine::World& w) {
    std::vector<engine::ComponentRef<Player>> out;
    for (Object* o : w.all_objects())
        if (auto* p = o->get<Player>()) out.emplace_back(p);
    return out;
}

void use_crowd_from_environment() {
#ifdef TA_BENCH_ARENA_CROWD
    const char* v = std::getenv("TA_CROWD");
    if (!v || !*v) return;
    engine::CrowdOptions o = content::arena_crowd();
    if (std::sscanf(v, "%d,%f", &o.frames_per_step, &o.neighbour_range) != 2)
        throw std::runtime_error("TA_CROWD is FRAMES_PER_STEP,NEIGHBOUR_RANGE, got \"" + std::string(v) + "\"");
    content::set_arena_crowd(o);
#endif
}

void BM_CrowdQuality(benchmark::State& state) {
    use_crowd_from_environment();
    bench::DataFolder data("bench-crowd");
    engine::LogCapture log;
    const std::string arena = "MAP_" + std::to_string(state.range(0));
    Quality q;
    for (auto _ : state) {
        for (int seed = 1; seed <= kSeeds; ++seed) {
            auto w = bench::make_world();
            engine::Random::seed(uint64_t(seed));
            PhaseTimes phases;
            if (!bench::start_match(*w, arena, phases)) throw std::runtime_error("no " + arena + " match");
            std::unordered_map<uint32_t, Track> tracks;
            std::vector<engine::ComponentRef<Player>> runners;
            for (int frame = 1; frame <= kMatchFrames; ++frame) {
                if (frame % 30 == 1) runners = runners_of(*w);  // followers join during the match
                bench::steer(*w, frame);
                bench::timed_step(*w, phases);
                q.crowd_seconds += phases.last_update_nav;
                q.frames += 1.0;
                q.observe(runners, tracks, frame);
                if (frame % 300 == 0) log.clear();
            }
            state.SetIterationTime(phases.total());
            w.reset();
        }
    }
    const double minutes = q.runner_seconds / 60.0;
    state.counters["speed_mean"] = q.distance / q.runner_seconds;
    state.counters["stalls/min"] = q.stalls / minutes;
    state.counters["arrivals/min"] = q.arrivals / minutes;
    state.counters["retargets/min"] = q.retargets / minutes;
    state.counters["stuck_share"] = 100.0 * q.stuck_samples / std::max(q.samples, 1.0);
    state.counters["crowd_us"] = 1e6 * q.crowd_seconds / q.frames;
    state.counters["crowd_us/agent"] = 1e6 * q.crowd_seconds / q.agent_frames;
    state.counters["agents"] = q.agent_frames / q.frames;
}
BENCHMARK(BM_CrowdQuality)->DenseRange(1, 4)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
