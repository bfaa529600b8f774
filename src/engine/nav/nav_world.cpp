#include "engine/nav/nav_world.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/dump.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

namespace {
constexpr float kMovedEpsilon = 1e-5f;
constexpr float kTurnSpeedSq = 0.01f;
}  // namespace

NavWorld& nav(World& world) { return world.system<NavWorld>(); }

NavWorld::NavWorld(World& world) : world_(world) {
    world_.add_to_phase(Phase::Navigation, [this](float dt) { update(dt); });
}

NavWorld::~NavWorld() = default;

void NavWorld::set_mesh(std::shared_ptr<NavMesh> mesh, CrowdOptions options) {
    // Agents of the old crowd are gone with it; their components make new ones on next use.
    for (ComponentId id : agents_)
        if (auto* a = static_cast<NavAgent*>(world_.resolve(id))) a->listed_ = false;
    agents_.clear();
    crowd_.reset();
    mesh_ = std::move(mesh);
    if (mesh_) crowd_ = std::make_unique<NavCrowd>(mesh_, options);
    frames_per_step_ = std::max(options.frames_per_step, 1);
    frames_waiting_ = 0;
    time_waiting_ = 0.f;
}

void NavWorld::update(float dt) {
    if (!crowd_) return;
    // Each agent is looked up once a frame: the crowd's step touches no object, so what the first
    // pass finds holds for the last.
    live_.clear();
    std::erase_if(agents_, [&](ComponentId id) {
        auto* a = static_cast<NavAgent*>(world_.resolve(id));
        if (a) live_.push_back(a);
        return a == nullptr;
    });
    // Objects moved by code since the last frame: slide their agents over the mesh. Inactive
    // objects leave the crowd, so nobody steers around a runner that is gone.
    size_t in_crowd = 0;
    for (NavAgent* a : live_) {
        const bool active = a->object().active_in_hierarchy();
        if (!crowd_->valid(a->handle_)) {
            if (active && a->ensure_agent() && crowd_->valid(a->handle_)) live_[in_crowd++] = a;  // back from a deactivation
            continue;
        }
        if (!active) {
            crowd_->remove_agent(a->handle_);
            a->handle_ = {};
            continue;
        }
        const Vec3 p = a->transform().position();
        if (glm::distance(p, a->synced_position_) > kMovedEpsilon) crowd_->move_by_code(a->handle_, p);
        live_[in_crowd++] = a;
    }
    live_.resize(in_crowd);
    time_waiting_ += dt;
    const bool step = ++frames_waiting_ >= frames_per_step_;
    if (step) {
        crowd_->update(time_waiting_);
        frames_waiting_ = 0;
        time_waiting_ = 0.f;
    }
    for (NavAgent* a : live_) {
        // A stopped agent no longer moves; a moving one's object glides on between steps.
        if (a->stopped_) continue;
        const Vec3 p = step ? crowd_->position(a->handle_)
                            : crowd_->position(a->handle_) + crowd_->velocity(a->handle_) * time_waiting_;
        Transform& t = a->transform();
        if (a->update_rotation) {
            Vec3 v = crowd_->velocity(a->handle_);
            v.y = 0.f;
            if (glm::dot(v, v) > kTurnSpeedSq) t.look_at(t.position() + v);
        }
        t.set_position(p);
        a->synced_position_ = p;
    }
}

NavWorld& NavAgent::nav() { return engine::nav(object().world()); }

bool NavAgent::ensure_agent() {
    NavWorld& n = nav();
    NavCrowd* crowd = n.crowd();
    if (!crowd) return false;
    if (crowd_ == crowd && crowd->valid(handle_)) return true;
    if (!object().active_in_hierarchy()) return false;
    handle_ = crowd->add_agent(transform().position(), params);
    if (crowd_ != crowd) listed_ = false;
    crowd_ = crowd;
    if (!handle_) return false;
    crowd->set_stopped(handle_, stopped_);
    if (destination_) crowd->set_destination(handle_, *destination_);
    synced_position_ = crowd->position(handle_);
    transform().set_position(synced_position_);
    if (!listed_) n.agents_.push_back(id());
    listed_ = true;
    return true;
}

// An agent of a crowd that has gone (a new mesh came in) has none; reading asks nothing to be made.
bool NavAgent::has_agent() const {
    if (!crowd_) return false;
    const NavWorld* n = object().world().find_system<NavWorld>();
    return n && crowd_ == n->crowd() && crowd_->valid(handle_);
}

void NavAgent::set_destination(const Vec3& target) {
    destination_ = target;
    if (ensure_agent()) nav().crowd()->set_destination(handle_, target);
}

std::optional<Vec3> NavAgent::destination() const {
    return has_agent() ? crowd_->destination(handle_) : std::nullopt;
}

void NavAgent::set_is_stopped(bool stopped) {
    const bool stopping = stopped && !stopped_;
    stopped_ = stopped;
    if (!ensure_agent()) return;
    NavCrowd& crowd = *nav().crowd();
    // Between crowd steps the object has glided ahead of its agent: the agent stops where the
    // object stands, so a later step does not pull it back.
    if (stopping && glm::distance(transform().position(), crowd.position(handle_)) > kMovedEpsilon)
        crowd.move_by_code(handle_, transform().position());
    crowd.set_stopped(handle_, stopped);
}

void NavAgent::set_obstacle_avoidance(Avoidance avoidance) {
    params.avoidance = avoidance;
    if (ensure_agent()) nav().crowd()->set_avoidance(handle_, avoidance);
}

void NavAgent::set_speed(float speed) {
    params.speed = speed;
    if (ensure_agent()) nav().crowd()->set_speed(handle_, speed);
}

Vec3 NavAgent::velocity() const { return has_agent() ? crowd_->velocity(handle_) : Vec3(0.f); }

void NavAgent::on_destroy() {
    if (has_agent()) nav().crowd()->remove_agent(handle_);
    handle_ = {};
}

void NavAgent::dump_fields(nlohmann::json& out) const {
    out["speed"] = params.speed;
    out["radius"] = params.radius;
    out["isStopped"] = stopped_;
    auto d = destination();
    out["destination"] = d ? dump_vec(*d) : nlohmann::json(nullptr);
}

}  // namespace engine
