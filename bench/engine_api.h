#pragma once
// The few engine calls whose form changed after the revision scripts/bench measures as "before"
// (dde1350). The benchmarks make them through here, so one set of sources builds against both
// and both sides of the table run the same measurements.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "content/arena_file.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_manager.h"

#if __has_include("engine/core/block_pool.h")
#define TA_BENCH_ENGINE_NOW 1
#endif

namespace bench {

struct MeshBuilt {
    std::shared_ptr<engine::NavMesh> mesh;   // null when the build failed
    std::string error;
};

inline MeshBuilt build_mesh(const engine::NavMeshInput& in) {
#ifdef TA_BENCH_ENGINE_NOW
    auto built = engine::build_nav_mesh(in);
    return built ? MeshBuilt{*built, {}} : MeshBuilt{nullptr, built.error};
#else
    MeshBuilt b;
    b.mesh = engine::build_nav_mesh(in, b.error);
    return b;
#endif
}

struct ArenaRead {
    std::optional<content::ArenaDesc> desc;
    std::string error;
};

inline ArenaRead read_arena(const std::string& path) {
#ifdef TA_BENCH_ENGINE_NOW
    auto read = content::read_arena_file(path);
    return read ? ArenaRead{*read, {}} : ArenaRead{std::nullopt, read.error};
#else
    ArenaRead r;
    r.desc = content::read_arena_file(path, r.error);
    return r;
#endif
}

// A scene's prepare step from a function that returns the payload, or null and why.
using Prepared = std::pair<engine::ScenePayload, std::string>;
inline auto prepare_step(std::function<Prepared(std::atomic<float>&)> make) {
#ifdef TA_BENCH_ENGINE_NOW
    return [make](std::atomic<float>& progress) {
        auto [payload, error] = make(progress);
        return error.empty() ? engine::Result<engine::ScenePayload>::ok(payload)
                             : engine::Result<engine::ScenePayload>::fail(error);
    };
#else
    return [make](std::string& error, std::atomic<float>& progress) {
        auto [payload, why] = make(progress);
        error = why;
        return payload;
    };
#endif
}

// The world's physics, scenes, input and navigation: free functions of their modules now, World
// members before. Overload resolution picks whichever form the engine has.
namespace detail {
template <class W> auto physics_of(W& w, int) -> decltype(physics(w)) { return physics(w); }
template <class W> auto physics_of(W& w, long) -> decltype(w.physics()) { return w.physics(); }
template <class W> auto scenes_of(W& w, int) -> decltype(scenes(w)) { return scenes(w); }
template <class W> auto scenes_of(W& w, long) -> decltype(w.scenes()) { return w.scenes(); }
template <class W> auto input_of(W& w, int) -> decltype(input(w)) { return input(w); }
template <class W> auto input_of(W& w, long) -> decltype(w.input()) { return w.input(); }
template <class W> auto nav_of(W& w, int) -> decltype(nav(w)) { return nav(w); }
template <class W> auto nav_of(W& w, long) -> decltype(w.nav()) { return w.nav(); }
}  // namespace detail
inline engine::Physics& physics(engine::World& w) { return detail::physics_of(w, 0); }
inline engine::SceneManager& scenes(engine::World& w) { return detail::scenes_of(w, 0); }
inline engine::Input& input(engine::World& w) { return detail::input_of(w, 0); }
inline engine::NavWorld& nav(engine::World& w) { return detail::nav_of(w, 0); }

// Runs `hook` every frame right after the crowd has moved.
inline void after_navigation(engine::World& w, std::function<void(float)> hook) {
#ifdef TA_BENCH_ENGINE_NOW
    w.add_to_phase(engine::Phase::UiDispatch, std::move(hook));  // first of its phase
#else
    w.add_frame_system(std::move(hook));  // frame systems ran after navigation, in registration order
#endif
}

}  // namespace bench
