/*
 * Resolves scene names to definitions, runs their prepare steps and builds the scenes when
 * Phase::SceneSwitch calls apply_pending(). A direct load is only queued by name, then prepared in
 * one go and built in that call. A background load is prepared by a worker through future_ or
 * slice by slice through job_, and its handle carries the state from prepared to done. Both kinds
 * end in activate() or fail(), and background loads come before the requests queued in the same
 * frame.
 */
#include "engine/scene/scene_manager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

namespace {
// Scales and caps progress until the load is done: a prepare step at 0.5 reads 0.5 * 0.9 = 0.45.
constexpr float kHeldProgress = 0.9f;

// A prepare step in one piece, as a job of one slice; it sets the load's progress itself.
class OnePiece final : public PrepareJob {
public:
    OnePiece(std::function<Result<ScenePayload>(std::atomic<float>&)> prepare, std::atomic<float>& progress)
        : prepare_(std::move(prepare)), progress_(progress) {}
    Status step() override {
        auto prepared = prepare_(progress_);
        // Set before the result is looked at, so a failed step counts as finished too.
        done_ = true;
        if (!prepared) return Status::fail(std::move(prepared.error));
        payload_ = std::move(*prepared);
        return Status::ok();
    }
    bool finished() const override { return done_; }
    float progress() const override { return progress_.load(); }
    ScenePayload payload() override { return payload_; }

private:
    std::function<Result<ScenePayload>(std::atomic<float>&)> prepare_;
    // Refers to the AsyncLoad's counter or to run_prepare()'s local, which must outlive the job's
    // steps.
    std::atomic<float>& progress_;
    ScenePayload payload_;
    bool done_ = false;
};

// Null when the scene has nothing to prepare.
std::shared_ptr<PrepareJob> make_job(const SceneDef& def, std::atomic<float>& progress) {
    if (def.prepare_job) return def.prepare_job();
    if (def.prepare) return std::make_shared<OnePiece>(def.prepare, progress);
    return nullptr;
}

// The pieces left, back to back: the payload or the first failure.
Result<ScenePayload> run_rest(PrepareJob& job, std::atomic<float>& progress) {
    // A job already stepped in slices goes on from where it stands; a finished one goes straight
    // to its payload.
    while (!job.finished()) {
        Status step = job.step();
        if (!step) return Result<ScenePayload>::fail(std::move(step.error));
        progress = job.progress();
    }
    return Result<ScenePayload>::ok(job.payload());
}

Result<ScenePayload> run_prepare(const SceneDef& def) {
    std::atomic<float> progress{0.f};
    auto job = make_job(def, progress);
    if (!job) return Result<ScenePayload>::ok(nullptr);
    return run_rest(*job, progress);
}
}  // namespace

void SceneManager::step_slice(AsyncLoad& load) {
    if (!load.job_ || !load.job_status_ || load.job_->finished()) return;
    load.job_status_ = load.job_->step();
    if (load.job_status_) load.prepare_progress_ = load.job_->progress();
}

float AsyncLoad::progress() const {
    if (done_) return 1.f;
    if (prepared_) return kHeldProgress;
    const float p = std::min(kHeldProgress, prepare_progress_.load() * kHeldProgress);
    // A worker moves this value at its own pace, so it passes through read_progress_; the two
    // fixed values above do not.
    return read_progress_ ? read_progress_(p) : p;
}

SceneManager& scenes(World& world) { return world.system<SceneManager>(); }

SceneManager::SceneManager(World& world) : world_(world) {
    world_.add_to_phase(Phase::SceneSwitch, [this](float) { apply_pending(); });
}

SceneManager::~SceneManager() {
    // A worker writes into its AsyncLoad through a plain pointer, so it must end before the
    // handles are let go.
    for (auto& a : async_)
        if (a->future_.valid()) a->future_.wait();
}

void SceneManager::register_scene(const std::string& name, SceneDef def) { defs_[name] = std::move(def); }

void SceneManager::register_alias(const std::string& alias, const std::string& name) { aliases_[alias] = name; }

// Follows one alias step only, and an alias hides a scene registered under the same name.
// `canonical` is written only on success.
const SceneDef* SceneManager::find(const std::string& name, std::string* canonical) const {
    auto a = aliases_.find(name);
    const std::string& key = a != aliases_.end() ? a->second : name;
    auto it = defs_.find(key);
    if (it == defs_.end()) return nullptr;
    if (canonical) *canonical = key;
    return &it->second;
}

bool SceneManager::has(const std::string& name) const { return find(name) != nullptr; }

bool SceneManager::load(const std::string& name, LoadMode mode) {
    std::string canonical;
    if (!find(name, &canonical)) {
        log_line("scene not found: \"" + name + "\"");
        return false;
    }
    requests_.push_back({canonical, mode});
    return true;
}

std::shared_ptr<AsyncLoad> SceneManager::load_async(const std::string& name, LoadMode mode) {
    std::string canonical;
    const SceneDef* def = find(name, &canonical);
    if (!def) {
        log_line("scene not found: \"" + name + "\"");
        return nullptr;
    }
    auto load = std::make_shared<AsyncLoad>();
    load->name_ = canonical;
    load->mode_ = mode;
    load->read_progress_ = read_progress;
    auto job = make_job(*def, load->prepare_progress_);
    if (!job) {
        load->prepared_ = true;   // nothing to wait for
    } else if (threaded_) {
        AsyncLoad* raw = load.get();
        // The plain pointer stays good because async_ keeps the handle until the future has been
        // read.
        load->future_ = std::async(std::launch::async, [job, raw]() { return run_rest(*job, raw->prepare_progress_); });
    } else {
        // The first slice now, the next ones at the end of each frame.
        load->job_ = std::move(job);
        // A scene with a one-piece prepare runs all of it here, before load_async() returns.
        step_slice(*load);
    }
    async_.push_back(load);
    return load;
}

void SceneManager::apply_pending() {
    // Background loads: collect finished prepare steps, activate the allowed ones in order.
    for (size_t i = 0; i < async_.size(); ++i) {
        // A builder or callback may start another load and grow async_, so the loop goes by index
        // and holds its own pointer. A load added that way is reached in this same pass.
        auto load = async_[i];
        if (!load->prepared_ && (load->job_ || load->future_.valid())) {
            bool finished = false;
            if (load->job_) {
                step_slice(*load);
                // A failed step ends the wait as well, so its error can be taken below.
                finished = !load->job_status_ || load->job_->finished();
            } else {
                finished = load->future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            }
            if (!(take_prepared ? take_prepared(finished) : finished)) continue;
            // When the gate asks for an unfinished one: waits for the worker, or runs the slices left.
            Result<ScenePayload> prepared = !load->job_ ? load->future_.get()
                                            : !load->job_status_
                                                ? Result<ScenePayload>::fail(std::move(load->job_status_.error))
                                                : run_rest(*load->job_, load->prepare_progress_);
            load->job_.reset();
            load->prepared_ = true;
            if (prepared) {
                load->payload_ = std::move(*prepared);
            } else {
                load->failed_ = true;
                load->error_ = std::move(prepared.error);
            }
        }
        if (!load->prepared_) continue;
        // Tested before allow_activation, so a failure is reported even while activation is held
        // back.
        if (load->failed_) {
            load->done_ = true;
            fail(load->name_, load->error_);
            continue;
        }
        if (!load->allow_activation) continue;
        load->done_ = true;
        activate(load->name_, load->mode_, load->payload_);
    }
    // Erased after the loop, so the indexes stay valid while it runs.
    std::erase_if(async_, [](const auto& l) { return l->done_; });

    std::vector<Request> requests;
    // A load() made by a builder or callback below lands in the emptied requests_ and waits for
    // the next call.
    requests.swap(requests_);
    for (const Request& r : requests) {
        const SceneDef* def = find(r.name);
        // The whole prepare step runs on this thread and the frame waits for it; take_prepared is
        // not asked.
        auto payload = run_prepare(*def);
        if (!payload) {
            fail(r.name, payload.error);
            continue;
        }
        activate(r.name, r.mode, *payload);
    }
}

void SceneManager::fail(const std::string& name, const std::string& error) {
    log_line("cannot load scene " + name + ": " + error);
    if (on_load_failed) on_load_failed(name, error);
}

// Reached only after a successful prepare, so a Single load that fails to prepare leaves the
// current scenes loaded.
void SceneManager::activate(const std::string& name, LoadMode mode, const ScenePayload& payload) {
    if (mode == LoadMode::Single)
        while (!world_.loaded_scenes().empty()) world_.unload_scene(*world_.loaded_scenes().back());
    Scene& scene = world_.create_scene(name);
    // An additive scene becomes the active one only when there is none.
    if (mode == LoadMode::Single || !world_.active_scene()) world_.set_active_scene(&scene);
    const SceneDef* def = find(name);
    world_.set_build_scene(&scene);
    if (def->build) def->build(world_, scene, payload);
    world_.set_build_scene(nullptr);
}

}  // namespace engine
