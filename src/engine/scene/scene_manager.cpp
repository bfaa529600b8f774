#include "engine/scene/scene_manager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

namespace {
constexpr float kHeldProgress = 0.9f;

Result<ScenePayload> run_prepare(const SceneDef& def, std::atomic<float>& progress) {
    if (!def.prepare) return Result<ScenePayload>::ok(nullptr);
    return def.prepare(progress);
}
}  // namespace

float AsyncLoad::progress() const {
    if (done_) return 1.f;
    if (prepared_) return kHeldProgress;
    const float p = std::min(kHeldProgress, prepare_progress_.load() * kHeldProgress);
    return read_progress_ ? read_progress_(p) : p;
}

SceneManager& scenes(World& world) { return world.system<SceneManager>(); }

SceneManager::SceneManager(World& world) : world_(world) {
    world_.add_to_phase(Phase::SceneSwitch, [this](float) { apply_pending(); });
}

SceneManager::~SceneManager() {
    for (auto& a : async_)
        if (a->future_.valid()) a->future_.wait();
}

void SceneManager::register_scene(const std::string& name, SceneDef def) { defs_[name] = std::move(def); }

void SceneManager::register_alias(const std::string& alias, const std::string& name) { aliases_[alias] = name; }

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
    if (threaded_ && def->prepare) {
        SceneDef copy = *def;
        AsyncLoad* raw = load.get();
        load->future_ = std::async(std::launch::async, [copy, raw]() {
            return run_prepare(copy, raw->prepare_progress_);
        });
    } else if (!def->prepare) {
        load->prepared_ = true;   // nothing to wait for
    } else {
        // Run now, taken at the end of the frame like a worker's result.
        std::promise<Result<ScenePayload>> result;
        result.set_value(run_prepare(*def, load->prepare_progress_));
        load->future_ = result.get_future();
    }
    async_.push_back(load);
    return load;
}

void SceneManager::apply_pending() {
    // Background loads: collect finished prepare steps, activate the allowed ones in order.
    for (size_t i = 0; i < async_.size(); ++i) {
        auto load = async_[i];
        if (!load->prepared_ && load->future_.valid()) {
            const bool finished = load->future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            if (!(take_prepared ? take_prepared(finished) : finished)) continue;
            auto prepared = load->future_.get();   // waits when the gate asks for an unfinished one
            load->prepared_ = true;
            if (prepared) {
                load->payload_ = std::move(*prepared);
            } else {
                load->failed_ = true;
                load->error_ = std::move(prepared.error);
            }
        }
        if (!load->prepared_) continue;
        if (load->failed_) {
            load->done_ = true;
            fail(load->name_, load->error_);
            continue;
        }
        if (!load->allow_activation) continue;
        load->done_ = true;
        activate(load->name_, load->mode_, load->payload_);
    }
    std::erase_if(async_, [](const auto& l) { return l->done_; });

    std::vector<Request> requests;
    requests.swap(requests_);
    for (const Request& r : requests) {
        const SceneDef* def = find(r.name);
        std::atomic<float> progress{0.f};
        auto payload = run_prepare(*def, progress);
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

void SceneManager::activate(const std::string& name, LoadMode mode, const ScenePayload& payload) {
    if (mode == LoadMode::Single)
        while (!world_.loaded_scenes().empty()) world_.unload_scene(*world_.loaded_scenes().back());
    Scene& scene = world_.create_scene(name);
    if (mode == LoadMode::Single || !world_.active_scene()) world_.set_active_scene(&scene);
    const SceneDef* def = find(name);
    world_.set_build_scene(&scene);
    if (def->build) def->build(world_, scene, payload);
    world_.set_build_scene(nullptr);
}

}  // namespace engine
