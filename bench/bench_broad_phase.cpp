// Overlap broad phase: brute force, our grid and Box2D's dynamic tree on the same workload. One
// iteration is one 0.02 s step: every runner moves, segments expire and drop where the workload
// has a trail, and every candidate pair with a runner or a new segment in it is collected. The
// summary at the end gives the ratios measured in this run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "engine/physics/broad_phase.h"

#ifdef TA_HAVE_BOX2D
#include <box2d/b2_dynamic_tree.h>
#endif

// Every allocation of the program is counted, to show which implementations allocate per step.
#include "alloc_count.h"

namespace {

using engine::Aabb;
using engine::BroadPhase;
using engine::ProxyId;
using engine::Vec2;
using engine::Vec3;

constexpr float kStep = 0.02f;
constexpr float kSpeed = 5.f;
constexpr float kRunnerRadius = 0.5f;
constexpr float kSegmentLength = 1.f;
constexpr float kSegmentWidth = 0.5f;
constexpr int kDropEvery = 10;  // 0.2 s

// Side of an arena holding `segments` at the density of 3,000 segments in 100 x 100.
float arena_side(int segments) { return 100.f * std::sqrt(float(segments) / 3000.f); }

struct Config {
    int runners = 0;
    int still = 0;            // trail segments laid out before the first step, never expiring
    int far_still = 0;        // more of them in an arena far away from every runner
    int life_steps = 0;       // > 0: runners drop segments that expire after this many steps
    float side = 100.f;
    float cell_size = BroadPhase::kDefaultCellSize;
};

// Counts the pairs and folds them into an order-free checksum, so implementations can be compared.
struct Tally {
    uint64_t pairs = 0;
    uint64_t checksum = 0;
    void add(uint32_t a, uint32_t b) {
        const uint64_t lo = std::min(a, b), hi = std::max(a, b);
        uint64_t h = (lo << 32 | hi) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
        ++pairs;
        checksum += h;
    }
};

struct Runner {
    Vec2 pos, vel;
    Vec2 turn;  // cos and sin of this runner's heading change per step
    int flip_at;
};

// Runners wander a square arena centred on the origin; volumes are keyed 0..runners-1 for runners,
// then one key per slot of the segment ring.
class Workload {
public:
    explicit Workload(const Config& c) : cfg_(c), half_(c.side * 0.5f) {
        std::mt19937 rng(7u);
        std::uniform_real_distribution<float> unit(0.f, 1.f);
        for (int i = 0; i < c.runners; ++i) {
            const float heading = unit(rng) * 6.2831853f;
            const float turn = (unit(rng) - 0.5f) * 3.f * kStep;
            runners_.push_back({{(unit(rng) - 0.5f) * c.side, (unit(rng) - 0.5f) * c.side},
                                {std::cos(heading) * kSpeed, std::sin(heading) * kSpeed},
                                {std::cos(turn), std::sin(turn)},
                                int(unit(rng) * 100.f)});
        }
        const int live_drops = c.life_steps > 0 ? c.runners * (c.life_steps / kDropEvery + 2) : 0;
        ring_.resize(size_t(std::max(c.still + c.far_still, live_drops)));
        bounds_.resize(size_t(c.runners) + ring_.size());
        for (int i = 0; i < c.runners; ++i) bounds_[size_t(i)] = runner_bounds(runners_[size_t(i)]);
        lay_trails(rng, c.still, Vec2{0.f}, half_);
        lay_trails(rng, c.far_still, Vec2{-20000.f, -20000.f}, half_);
        for (int s = 0; s < c.life_steps; ++s) step();  // a full trail behind every runner
        dropped_.clear();
        expired_.clear();
    }

    void step() {
        ++now_;
        dropped_.clear();
        expired_.clear();
        for (size_t i = 0; i < runners_.size(); ++i) {
            Runner& r = runners_[i];
            r.pos += r.vel * kStep;
            r.vel = {r.vel.x * r.turn.x - r.vel.y * r.turn.y, r.vel.x * r.turn.y + r.vel.y * r.turn.x};
            if (--r.flip_at <= 0) {
                r.turn.y = -r.turn.y;
                r.flip_at = 100;
            }
            for (int axis = 0; axis < 2; ++axis) {
                if (std::abs(r.pos[axis]) > half_) {
                    r.pos[axis] = std::copysign(half_, r.pos[axis]);
                    r.vel[axis] = -r.vel[axis];
                }
            }
            bounds_[i] = runner_bounds(r);
        }
        if (cfg_.life_steps <= 0) return;
        while (count_ > 0 && ring_[head_].expires <= now_) {
            expired_.push_back(key_of(head_));
            head_ = (head_ + 1) % ring_.size();
            --count_;
        }
        for (size_t i = 0; i < runners_.size(); ++i) {
            if ((now_ + int(i)) % kDropEvery != 0) continue;
            const Runner& r = runners_[i];
            const Vec2 dir = r.vel / kSpeed;
            drop(r.pos - dir, dir, now_ + cfg_.life_steps);
        }
    }

    const Config& config() const { return cfg_; }
    int runners() const { return cfg_.runners; }
    size_t keys() const { return bounds_.size(); }
    const Aabb& bounds(uint32_t key) const { return bounds_[key]; }
    std::vector<uint32_t> live_segments() const {
        std::vector<uint32_t> keys;
        for (size_t n = 0, s = head_; n < count_; ++n, s = (s + 1) % ring_.size()) keys.push_back(key_of(s));
        return keys;
    }
    const std::vector<uint32_t>& dropped() const { return dropped_; }
    const std::vector<uint32_t>& expired() const { return expired_; }

private:
    struct Segment {
        int expires;
    };

    static Aabb runner_bounds(const Runner& r) {
        const Vec3 c{r.pos.x, kRunnerRadius, r.pos.y};
        return {c - Vec3(kRunnerRadius), c + Vec3(kRunnerRadius)};
    }
    uint32_t key_of(size_t slot) const { return uint32_t(runners_.size() + slot); }

    void drop(Vec2 centre, Vec2 dir, int expires) {
        const size_t slot = (head_ + count_) % ring_.size();
        ++count_;
        ring_[slot].expires = expires;
        // A segment box turned about y to the runner's heading, bounded on the ground.
        const float hx = 0.5f * (kSegmentLength * std::abs(dir.x) + kSegmentWidth * std::abs(dir.y));
        const float hz = 0.5f * (kSegmentLength * std::abs(dir.y) + kSegmentWidth * std::abs(dir.x));
        bounds_[key_of(slot)] = {{centre.x - hx, 0.f, centre.y - hz}, {centre.x + hx, 1.f, centre.y + hz}};
        dropped_.push_back(key_of(slot));
    }

    // Trails of twenty touching segments along gently curving paths, like runners leave them.
    void lay_trails(std::mt19937& rng, int segments, Vec2 centre, float half) {
        std::uniform_real_distribution<float> unit(0.f, 1.f);
        Vec2 pos{0.f}, dir{1.f, 0.f};
        for (int s = 0; s < segments; ++s) {
            if (s % 20 == 0) {
                pos = centre + Vec2{(unit(rng) - 0.5f) * 2.f * half, (unit(rng) - 0.5f) * 2.f * half};
                const float heading = unit(rng) * 6.2831853f;
                dir = {std::cos(heading), std::sin(heading)};
            }
            const float bend = (unit(rng) - 0.5f) * 0.6f;
            dir = {dir.x * std::cos(bend) - dir.y * std::sin(bend), dir.x * std::sin(bend) + dir.y * std::cos(bend)};
            pos += dir * kSegmentLength;
            for (int axis = 0; axis < 2; ++axis) {
                if (std::abs(pos[axis] - centre[axis]) > half) dir[axis] = -dir[axis];
            }
            drop(pos, dir, INT32_MAX);
        }
        dropped_.clear();
    }

    Config cfg_;
    float half_;
    int now_ = 0;
    std::vector<Runner> runners_;
    std::vector<Segment> ring_;
    size_t head_ = 0, count_ = 0;
    std::vector<Aabb> bounds_;  // by key
    std::vector<uint32_t> dropped_, expired_;
};

// Every runner against every volume after it: runners first, segments behind them.
class Brute {
public:
    explicit Brute(const Workload& w) : runners_(size_t(w.runners())), at_(w.keys(), kNone) {
        for (uint32_t k = 0; k < uint32_t(w.runners()); ++k) insert(k, w.bounds(k));
        for (const uint32_t k : w.live_segments()) insert(k, w.bounds(k));
    }
    void step(const Workload& w, Tally& t) {
        for (const uint32_t k : w.expired()) erase(k);
        for (const uint32_t k : w.dropped()) insert(k, w.bounds(k));
        for (size_t i = 0; i < runners_; ++i) set(i, w.bounds(uint32_t(i)));
        // Runners against everything after them, then each new segment against the older ones
        // and the newer ones after it, so every pair is tested once.
        const size_t n = key_.size(), fresh = n - w.dropped().size();
        for (size_t i = 0; i < runners_; ++i) test(i, i + 1, n, t);
        for (size_t i = fresh; i < n; ++i) {
            test(i, runners_, fresh, t);
            test(i, i + 1, n, t);
        }
    }

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    void test(size_t i, size_t from, size_t to, Tally& t) const {
        for (size_t j = from; j < to; ++j) {
            if (min_x_[i] <= max_x_[j] && min_x_[j] <= max_x_[i] && min_z_[i] <= max_z_[j] &&
                min_z_[j] <= max_z_[i] && min_y_[i] <= max_y_[j] && min_y_[j] <= max_y_[i])
                t.add(key_[i], key_[j]);
        }
    }
    void insert(uint32_t key, const Aabb& b) {
        at_[key] = uint32_t(key_.size());
        key_.push_back(key);
        for (auto* v : {&min_x_, &min_y_, &min_z_, &max_x_, &max_y_, &max_z_}) v->push_back(0.f);
        set(at_[key], b);
    }
    void set(size_t i, const Aabb& b) {
        min_x_[i] = b.min.x, min_y_[i] = b.min.y, min_z_[i] = b.min.z;
        max_x_[i] = b.max.x, max_y_[i] = b.max.y, max_z_[i] = b.max.z;
    }
    void erase(uint32_t key) {
        const size_t i = at_[key], last = key_.size() - 1;
        for (auto* v : {&min_x_, &min_y_, &min_z_, &max_x_, &max_y_, &max_z_}) {
            (*v)[i] = (*v)[last];
            v->pop_back();
        }
        key_[i] = key_[last];
        at_[key_[i]] = uint32_t(i);
        key_.pop_back();
        at_[key] = kNone;
    }
    size_t runners_;
    std::vector<uint32_t> at_, key_;
    std::vector<float> min_x_, min_y_, min_z_, max_x_, max_y_, max_z_;
};

class Grid {
public:
    explicit Grid(const Workload& w) : bp_(w.config().cell_size), ids_(w.keys()) {
        for (uint32_t k = 0; k < uint32_t(w.runners()); ++k) ids_[k] = bp_.add(w.bounds(k), k);
        for (const uint32_t k : w.live_segments()) ids_[k] = bp_.add(w.bounds(k), k);
        bp_.for_each_moved_pair([](ProxyId, ProxyId) {});
    }
    void step(const Workload& w, Tally& t) {
        for (const uint32_t k : w.expired()) bp_.remove(ids_[k]);
        for (const uint32_t k : w.dropped()) ids_[k] = bp_.add(w.bounds(k), k);
        for (uint32_t k = 0; k < uint32_t(w.runners()); ++k) bp_.move(ids_[k], w.bounds(k));
        bp_.for_each_moved_pair([&](ProxyId a, ProxyId b) { t.add(bp_.user_data(a), bp_.user_data(b)); });
    }

private:
    BroadPhase bp_;
    std::vector<ProxyId> ids_;
};

#ifdef TA_HAVE_BOX2D
// The tree as Box2D drives it: proxies fattened by its margin and predicted displacement, moved
// only when they leave their fat box; each runner and new segment then queries with its tight box
// and the candidates are checked against tight bounds, y included.
class Tree {
public:
    explicit Tree(const Workload& w)
        : runners_(uint32_t(w.runners())), proxy_(w.keys()), tight_(w.keys()), fresh_(w.keys(), false) {
        for (uint32_t k = 0; k < runners_; ++k) create(k, w.bounds(k));
        for (const uint32_t k : w.live_segments()) create(k, w.bounds(k));
    }
    void step(const Workload& w, Tally& t) {
        for (const uint32_t k : w.expired()) tree_.DestroyProxy(proxy_[k]);
        for (const uint32_t k : w.dropped()) {
            create(k, w.bounds(k));
            fresh_[k] = true;
        }
        for (uint32_t k = 0; k < runners_; ++k) {
            const Aabb& b = w.bounds(k);
            const Vec3 shift = (b.min + b.max - tight_[k].min - tight_[k].max) * 0.5f;
            tree_.MoveProxy(proxy_[k], to_b2(b), b2Vec2(shift.x, shift.z));
            tight_[k] = b;
        }
        Query q{this, &t, 0};
        for (uint32_t k = 0; k < runners_; ++k) {
            q.self = k;
            tree_.Query(&q, to_b2(tight_[k]));
        }
        for (const uint32_t k : w.dropped()) {
            q.self = k;
            tree_.Query(&q, to_b2(tight_[k]));
        }
        for (const uint32_t k : w.dropped()) fresh_[k] = false;
    }

    struct Query {
        const Tree* tree;
        Tally* tally;
        uint32_t self;
        bool QueryCallback(int32 proxy) {
            const auto other = uint32_t(reinterpret_cast<uintptr_t>(tree->tree_.GetUserData(proxy)));
            // Runners and new segments query; of two that both query, the lower key reports.
            const bool queries = other < tree->runners_ || tree->fresh_[other];
            if (other == self || (queries && other < self)) return true;
            if (engine::overlaps(tree->tight_[self], tree->tight_[other])) tally->add(self, other);
            return true;
        }
    };

private:
    static b2AABB to_b2(const Aabb& b) {
        b2AABB a;
        a.lowerBound = b2Vec2(b.min.x, b.min.z);
        a.upperBound = b2Vec2(b.max.x, b.max.z);
        return a;
    }
    void create(uint32_t k, const Aabb& b) {
        tight_[k] = b;
        proxy_[k] = tree_.CreateProxy(to_b2(b), reinterpret_cast<void*>(uintptr_t(k)));
    }
    b2DynamicTree tree_;
    uint32_t runners_;
    std::vector<int32> proxy_;
    std::vector<Aabb> tight_;
    std::vector<bool> fresh_;  // dropped this step
};
#endif

// A workload with its implementation, kept across the runs Google Benchmark makes of one benchmark,
// so that cells, free lists and tree balance settle once, before the first timed step.
template <class Impl>
struct Session {
    Workload w;
    Impl impl;
    Session(const Config& cfg, int warm_up) : w(cfg), impl(w) {
        Tally t;
        for (int s = 0; s < warm_up; ++s) {
            w.step();
            impl.step(w, t);
        }
    }
};

// Brute force keeps nothing that settles, and 250 of its steps would take minutes.
template <class Impl>
constexpr int kWarmUpSteps = 250;
template <>
constexpr int kWarmUpSteps<Brute> = 0;

template <class Impl>
void register_steps(const std::string& label, const Config& cfg) {
    auto session = std::make_shared<std::unique_ptr<Session<Impl>>>();
    benchmark::RegisterBenchmark(label.c_str(), [cfg, session](benchmark::State& state) {
        if (!*session) *session = std::make_unique<Session<Impl>>(cfg, kWarmUpSteps<Impl>);
        Session<Impl>& s = **session;
        Tally t;
        const uint64_t allocations = bench::allocations();
        for (auto _ : state) {
            s.w.step();
            s.impl.step(s.w, t);
        }
        benchmark::DoNotOptimize(t.checksum);
        const auto steps = double(state.iterations());
        state.counters["pairs/step"] = double(t.pairs) / steps;
        state.counters["allocs/step"] = double(bench::allocations() - allocations) / steps;
    })->Unit(benchmark::kMicrosecond)->UseRealTime();
}

// The same steps through every implementation must find the same pairs.
template <class Impl>
Tally replay(const Config& cfg, int steps) {
    Workload w(cfg);
    Impl impl(w);
    Tally t;
    for (int s = 0; s < steps; ++s) {
        w.step();
        impl.step(w, t);
    }
    return t;
}

std::string name(const char* impl, const std::string& label) { return std::string(impl) + "/" + label; }

struct Case {
    std::string label;
    Config cfg;
    bool brute = true;
};

std::vector<Case> cases() {
    const float side = arena_side(25000);
    std::vector<Case> list;
    for (const int moving : {100, 1000, 10000})
        list.push_back({std::to_string(moving) + " moving, 25000 still", {moving, 25000, 0, 0, side}});
    list.push_back({"60 runners, 3000 segments", {60, 0, 0, 500, 100.f}});
    list.push_back({"600 runners, 30000 segments", {600, 0, 0, 500, arena_side(30000)}});
    list.push_back({"1000 moving, 25000 + 75000 far still", {1000, 25000, 75000, 0, side}, false});
    return list;
}

// The cell size is chosen on these two: the stress arena and a match-sized one.
constexpr float kCellSizes[] = {1.f, 2.f, 3.f, 4.f, 6.f};
const std::vector<Case> cell_cases() { return {cases()[1], cases()[3]}; }

std::string cell_label(const Case& c, float cell) {
    char buf[32];
    std::snprintf(buf, sizeof buf, ", cell %.1f", double(cell));
    return c.label + buf;
}

// Keeps the time of each benchmark for the summary.
class Recorder : public benchmark::ConsoleReporter {
public:
    Recorder() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) us_[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    double us(const std::string& key) const {
        const auto it = us_.find(key);
        return it == us_.end() ? NAN : it->second;
    }

private:
    std::map<std::string, double> us_;
};

bool check_agreement() {
    bool ok = true;
    for (const Case& c : cases()) {
        const Tally grid = replay<Grid>(c.cfg, 3);
        std::vector<std::pair<const char*, Tally>> others;
        if (c.brute) others.push_back({"brute", replay<Brute>(c.cfg, 3)});
#ifdef TA_HAVE_BOX2D
        others.push_back({"tree", replay<Tree>(c.cfg, 3)});
#endif
        for (const auto& [impl, t] : others) {
            if (t.pairs == grid.pairs && t.checksum == grid.checksum) continue;
            std::fprintf(stderr, "%s: %s found %llu pairs, grid %llu\n", c.label.c_str(), impl,
                         static_cast<unsigned long long>(t.pairs), static_cast<unsigned long long>(grid.pairs));
            ok = false;
        }
    }
    if (ok) std::printf("Every implementation found the same pairs in 3 steps of every workload.\n");
    return ok;
}

// A figure of the summary, or "-" for a benchmark that was filtered out or not run.
std::string figure(double v, int decimals) {
    if (std::isnan(v)) return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

void print_summary(const Recorder& rec) {
    std::printf("\nOne step (0.02 s), microseconds, and ratios, all from this run:\n");
    std::printf("%-40s %10s %10s %12s %10s %11s\n", "workload", "grid", "tree", "brute", "tree/grid",
                "brute/grid");
    for (const Case& c : cases()) {
        const double grid = rec.us(name("grid", c.label)), tree = rec.us(name("tree", c.label)),
                     brute = rec.us(name("brute", c.label));
        std::printf("%-40s %10s %10s %12s %10s %11s\n", c.label.c_str(), figure(grid, 1).c_str(),
                    figure(tree, 1).c_str(), figure(brute, 1).c_str(), figure(tree / grid, 2).c_str(),
                    figure(brute / grid, 1).c_str());
    }
    const auto far = cases().back(), near = cases()[1];
    const auto ratio = [&](const char* impl, const Case& a, const Case& b) {
        return rec.us(name(impl, a.label)) / rec.us(name(impl, b.label));
    };
    std::printf("\nTree / grid at 1000 moving among 25000 still: %s (required: at least 3)\n",
                figure(rec.us(name("tree", near.label)) / rec.us(name("grid", near.label)), 1).c_str());
    std::printf("Still volumes far from every runner (1000 moving): 100000 vs 25000 still, time ratio "
                "grid %s, tree %s\n",
                figure(ratio("grid", far, near), 2).c_str(), figure(ratio("tree", far, near), 2).c_str());
    for (const Case& c : cell_cases()) {
        std::printf("Grid by cell size, %s:", c.label.c_str());
        for (const float cell : kCellSizes)
            std::printf("  %.1f: %s us", double(cell), figure(rec.us(name("grid", cell_label(c, cell))), 1).c_str());
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!check_agreement()) return 1;
    for (const Case& c : cases()) {
        register_steps<Grid>(name("grid", c.label), c.cfg);
#ifdef TA_HAVE_BOX2D
        register_steps<Tree>(name("tree", c.label), c.cfg);
#endif
        if (c.brute) register_steps<Brute>(name("brute", c.label), c.cfg);
    }
    for (const Case& c : cell_cases()) {
        for (const float cell : kCellSizes) {
            Config cfg = c.cfg;
            cfg.cell_size = cell;
            register_steps<Grid>(name("grid", cell_label(c, cell)), cfg);
        }
    }
    Recorder rec;
    benchmark::RunSpecifiedBenchmarks(&rec);
    benchmark::Shutdown();
    print_summary(rec);
    return 0;
}
