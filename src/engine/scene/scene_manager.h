#pragma once
// Scenes by name: single, additive and background loads.
//
// A scene is registered with a builder that creates its objects on the game thread and,
// optionally, a prepare step (reading files, building a navigation mesh) that a background load
// runs in slices: without threads (headless, the page) one slice when the load is asked for and
// one at the end of every frame after, on a worker thread back to back. Loads take effect at the
// end of the frame that asked for them. An unknown name is a clear log line and no switch.
#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/result.h"

namespace engine {

class World;
class Scene;

enum class LoadMode { Single, Additive };

// What a prepare step hands to the builder; null when the scene needs nothing prepared.
using ScenePayload = std::shared_ptr<void>;

// A prepare step cut into bounded pieces, made afresh for every load. It may run off the game
// thread, so it must not touch the world.
class PrepareJob {
public:
    virtual ~PrepareJob() = default;
    // Does the next piece. A failure ends the job, with the reason for the log.
    virtual Status step() = 0;
    // True once the last piece is done; then payload() is what the builder gets.
    virtual bool finished() const = 0;
    // 0..1 after the pieces done so far: a fixed value per piece, never a measure of time, so
    // what the game reads of a load is the same on every machine.
    virtual float progress() const = 0;
    virtual ScenePayload payload() = 0;
};

struct SceneDef {
    // A prepare step in one piece. Off the game thread: must not touch the world. Sets `progress`
    // 0..1 as it goes; fails with the reason for the log.
    std::function<Result<ScenePayload>(std::atomic<float>& progress)> prepare;
    // On the game thread: creates the scene's objects (they land in `scene`).
    std::function<void(World&, Scene&, const ScenePayload&)> build;
    // A prepare step in pieces, made for each load; used instead of `prepare` when set.
    std::function<std::unique_ptr<PrepareJob>()> prepare_job;
};

// The handle of a background load.
class AsyncLoad {
public:
    float progress() const;          // 0..1; stays at 0.9 while activation is held back
    bool done() const { return done_; }
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }
    const std::string& scene_name() const { return name_; }
    bool allow_activation = true;

private:
    friend class SceneManager;
    std::string name_;
    LoadMode mode_ = LoadMode::Single;
    std::atomic<float> prepare_progress_{0.f};
    std::function<float(float)> read_progress_;   // the manager's, when the load began
    std::shared_ptr<PrepareJob> job_;             // stepped on the game thread when not threaded
    Status job_status_;                           // the first failed step's, on the game thread
    std::future<Result<ScenePayload>> future_;    // the worker's, when threaded
    ScenePayload payload_;
    std::string error_;
    bool prepared_ = false;
    bool done_ = false;
    bool failed_ = false;
};

class SceneManager {
public:
    explicit SceneManager(World& world);  // applies requests in Phase::SceneSwitch
    ~SceneManager();

    void register_scene(const std::string& name, SceneDef def);
    void register_alias(const std::string& alias, const std::string& name);  // "MAIN" -> "Main"
    bool has(const std::string& name) const;

    // Single or additive load at the end of this frame. False (and logged) for an unknown name.
    bool load(const std::string& name, LoadMode mode = LoadMode::Single);
    // Background load; null (and logged) for an unknown name.
    std::shared_ptr<AsyncLoad> load_async(const std::string& name, LoadMode mode = LoadMode::Single);

    // A background load's prepare step runs on a worker thread when true; on the game thread in
    // slices (deterministic, for headless runs, the page and tests) when false.
    void set_threaded(bool threaded) { threaded_ = threaded; }

    // Decides at the end of a frame whether the game takes a background load's prepared scene now
    // (`finished`: its prepare step is done). Unset: as soon as it is finished. A replay takes
    // loads on the frames they were taken when recorded, waiting for a worker or running the
    // slices left at once, so neither a worker's speed nor the slicing changes what the game does.
    std::function<bool(bool finished)> take_prepared;
    // What the game reads of a prepare step not yet taken (its progress) passes through here: a
    // recording notes each value, a replay hands back the recorded ones. Set before loads begin.
    std::function<float(float progress)> read_progress;

    // Called when a scene's prepare step fails (after the log line), e.g. to go back to a menu.
    std::function<void(const std::string& scene, const std::string& error)> on_load_failed;

    // Takes the loads asked for this frame into effect.
    void apply_pending();

private:
    const SceneDef* find(const std::string& name, std::string* canonical = nullptr) const;
    void activate(const std::string& name, LoadMode mode, const ScenePayload& payload);
    void fail(const std::string& name, const std::string& error);
    static void step_slice(AsyncLoad& load);   // the next slice of a load on the game thread

    World& world_;
    std::map<std::string, SceneDef> defs_;
    std::map<std::string, std::string> aliases_;
    struct Request {
        std::string name;
        LoadMode mode;
    };
    std::vector<Request> requests_;
    std::vector<std::shared_ptr<AsyncLoad>> async_;
    bool threaded_ = true;
};

// The world's scene registry and loads, made on first use.
SceneManager& scenes(World& world);

}  // namespace engine
