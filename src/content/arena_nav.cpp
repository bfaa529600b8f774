/*
 * Gets an arena's navigation mesh from a bake whose key fits, or else builds it in steps.
 * ArenaNavLoad holds the state: a set mesh_ means done, a set build_ means a build is under way,
 * and neither after the first step means failure. arena_nav_mesh() runs the same steps in one
 * blocking loop.
 */
#include "content/arena_nav.h"

#include "engine/core/data_dirs.h"
#include "engine/nav/nav_bake.h"

namespace content {

std::string baked_data_dir() {
    const std::string& installed = engine::installed_data_dir();
    return installed.empty() ? TA_BAKED_DIR : installed;
}

uint64_t arena_bake_key(const ArenaDesc& arena) { return engine::nav_bake_key(arena.file_hash, to_nav_input(arena)); }

ArenaNavLoad::ArenaNavLoad(std::string baked_folder, std::string scene, const ArenaDesc& arena)
    : baked_folder_(std::move(baked_folder)), scene_(std::move(scene)), input_(to_nav_input(arena)),
      key_(arena_bake_key(arena)) {}

engine::Status ArenaNavLoad::step() {
    if (finished()) return engine::Status::ok();
    if (!build_) {
        // With no mesh and no build after the first step, an earlier step has failed; further
        // calls keep failing instead of trying the bake again.
        if (steps_ > 0) return engine::Status::fail("navigation mesh: the build failed before");
        ++steps_;
        auto baked = engine::load_nav_bake(engine::nav_bake_path(baked_folder_, scene_), key_);
        if (baked) {
            mesh_ = std::move(*baked);
            return engine::Status::ok();
        }
        note_ = "navigation mesh of " + scene_ + " built at load: bake " + baked.error;
        build_ = std::make_unique<engine::NavMeshBuild>(input_);
        return engine::Status::ok();
    }
    ++steps_;
    if (!build_->finished()) {
        engine::Status phase = build_->step();
        // Dropping the build is what marks the load as failed for later calls.
        if (!phase) build_.reset();
        return phase;
    }
    auto loaded = engine::load_nav_mesh_data(build_->take_data());
    // Released before the result is checked, so a failed load also ends in the failed state.
    build_.reset();
    if (!loaded) return engine::Status::fail(std::move(loaded.error));
    mesh_ = std::move(*loaded);
    return engine::Status::ok();
}

float ArenaNavLoad::progress() const {
    if (finished()) return 1.f;
    // One step for the bake, the build's phases and one for the final load add up to kMostSteps.
    return float(steps_) / float(kMostSteps);
}

engine::Result<std::shared_ptr<engine::NavMesh>> arena_nav_mesh(const std::string& baked_folder,
                                                                const std::string& scene, const ArenaDesc& arena,
                                                                std::string& note) {
    ArenaNavLoad load(baked_folder, scene, arena);
    while (!load.finished())
        if (engine::Status step = load.step(); !step) {
            // The note is handed over on failure too, so the caller still learns why the bake did
            // not serve.
            note = load.note();
            return engine::Result<std::shared_ptr<engine::NavMesh>>::fail(std::move(step.error));
        }
    note = load.note();
    return engine::Result<std::shared_ptr<engine::NavMesh>>::ok(load.mesh());
}

}  // namespace content
