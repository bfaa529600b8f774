#pragma once
// What the match benchmarks share: a throw-away data folder, a headless world with the game's
// content, a human leader that cannot die, the scripted finger, and timing of the frame's phases.
//
// Phases are timed from inside the frame: a probe component that updates first marks the end of
// the creation steps and physics, a frame system after the navigation marks the end of the
// components' update() plus the crowd; the rest is routines, destructions and scene switches.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/content.h"
#include "engine_api.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_manager.h"
#include "hud/GAME_MENU.h"
#include "match/GAME_SUPER.h"
#include "match/Player.h"
#include "match/layers.h"
#include "platform/data_folder.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline constexpr float kDt = 1.f / 60.f;
// Bodies on this layer collect pickups but are never hit: the human lives the whole 120 s (its
// death would end the match) and the stress runners stay in play.
inline constexpr int kPickupsOnlyLayer = 9;

inline double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

inline double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

class DataFolder {
public:
    explicit DataFolder(const std::string& tag)
        : path_(std::filesystem::temp_directory_path() / ("ta-" + tag + "-" + std::to_string(::getpid()))) {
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

struct PhaseTimes {
    Clock::time_point after_physics, after_nav;
    double physics = 0.0;      // creation steps + fixed physics steps (overlap callbacks included)
    double update_nav = 0.0;   // components' update() + navigation crowd
    double late = 0.0;         // routines, destructions, scene switches
    double last_update_nav = 0.0;
    std::vector<double> frames;

    void frame(Clock::time_point begin, Clock::time_point end) {
        physics += seconds(after_physics - begin);
        last_update_nav = seconds(after_nav - after_physics);
        update_nav += last_update_nav;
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
inline void add_probes(engine::World& w, PhaseTimes& times) {
    w.create_object("PhaseProbe").add<PhaseProbe>().times = &times;
    bench::after_navigation(w, [&times](float) { times.after_nav = Clock::now(); });
}

inline void timed_step(engine::World& w, PhaseTimes& times) {
    const Clock::time_point begin = Clock::now();
    w.step(kDt);
    times.frame(begin, Clock::now());
}

inline std::unique_ptr<engine::World> make_world() {
    auto w = std::make_unique<engine::World>();
    content::register_content(*w);
    bench::scenes(*w).set_threaded(false);
    GAME_SUPER::Class_Init();
    GAME_MENU::GAMER_OVER = false;
    return w;
}

inline void keep_in_play(engine::World& w, Player& p) {
    bench::physics(w).set_layers_report(kPickupsOnlyLayer, match_layers::kPickup, true);
    auto* body = p.object().get<engine::Collider>();
    body->layer = kPickupsOnlyLayer;
    body->changed();
}

// The human's finger: a new drag every two seconds, each turned by the golden angle, so the
// leader roams the arena and picks things up as a player would.
inline void steer(engine::World& w, int frame) {
    constexpr int kFramesPerDrag = 120;
    const engine::Vec2 centre{640.f, 360.f};
    engine::Input& in = bench::input(w);
    const int phase = frame % kFramesPerDrag;
    if (phase == 0) {
        if (in.held()) in.pointer_up(in.position());
        in.pointer_down(centre);
    } else if (phase == 1) {
        const float a = 2.39996f * float(frame / kFramesPerDrag);
        in.pointer_move(centre + 100.f * engine::Vec2(std::cos(a), std::sin(a)));
    }
}

// Loads the arena and runs its first two frames (the arena, then setup and the leaders' creation
// steps); the probes go in between so they update before any runner. Null without a human leader.
inline Player* start_match(engine::World& w, const std::string& arena, PhaseTimes& phases) {
    if (!bench::scenes(w).load(arena)) return nullptr;
    w.step(kDt);
    add_probes(w, phases);
    w.step(kDt);
    Player* human = w.find_first<Player>();
    if (!human || !human->ORG_PLAYER) return nullptr;
    keep_in_play(w, *human);
    return human;
}

inline size_t in_play(engine::World& w) {
    size_t n = 0;
    for (engine::Object* o : w.all_objects())
        if (auto* p = o->get<Player>(); p && p->is_Player && o->active_self()) ++n;
    return n;
}

}  // namespace bench
