/*
 * Moves agents over one NavMesh by keeping a slot for each of them beside Detour's crowd. The slot
 * holds what must outlive a Detour agent, namely settings, stop state and target, so place() can
 * make the agent again; growing the crowd and warping both rely on that. Handles name slots and
 * not Detour indexes, which may change on a rebuild. Speed, avoidance and stopping are changed in
 * the slot first and then pushed to Detour, and update() does the stepping.
 */
#include "engine/nav/nav_crowd.h"

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <string>

#include "engine/core/log.h"

namespace engine {

namespace {

// Detour's four avoidance qualities: more sampling rings and depth cost more and steer better.
void set_avoidance_qualities(dtCrowd& crowd) {
    // Starts from a copy of Detour's own settings, so the fields not set below keep its defaults.
    dtObstacleAvoidanceParams p = *crowd.getObstacleAvoidanceParams(0);
    p.velBias = 0.5f;
    struct Quality {
        unsigned char divs, rings, depth;
    };
    constexpr Quality kQualities[4] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 4; ++i) {
        p.adaptiveDivs = kQualities[i].divs;
        p.adaptiveRings = kQualities[i].rings;
        p.adaptiveDepth = kQualities[i].depth;
        crowd.setObstacleAvoidanceParams(i, &p);
    }
}

dtCrowdAgentParams detour_params(const AgentParams& a, bool stopped, uint8_t steering, float neighbour_range) {
    dtCrowdAgentParams p{};
    p.radius = a.radius;
    p.height = a.height;
    p.maxAcceleration = a.acceleration;
    p.maxSpeed = stopped ? 0.f : a.speed;
    // A stopped agent looks for no neighbours, so nobody pushes it aside either.
    p.collisionQueryRange = stopped ? 0.f : a.radius * neighbour_range;
    p.pathOptimizationRange = a.radius * 30.f;
    p.separationWeight = 2.f;
    p.updateFlags = steering;
    // none leaves the flag off; low (1) to high (4) become types 0 to 3, the order in which
    // kQualities was installed.
    if (a.avoidance != Avoidance::none) {
        p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        p.obstacleAvoidanceType = static_cast<unsigned char>(static_cast<int>(a.avoidance) - 1);
    }
    p.queryFilterType = 0;
    return p;
}

Vec3 to_vec(const float* p) { return {p[0], p[1], p[2]}; }

// Clears the wanted velocities with the actual one, so a stop takes hold at once and is not
// stretched out by the acceleration limit.
void zero_motion(dtCrowdAgent& ag) {
    for (float* v : {ag.vel, ag.nvel, ag.dvel}) v[0] = v[1] = v[2] = 0.f;
    ag.desiredSpeed = 0.f;
}

}  // namespace

NavCrowd::NavCrowd(std::shared_ptr<NavMesh> mesh, CrowdOptions options)
    : mesh_(std::move(mesh)), steering_(options.steering), neighbour_range_(options.neighbour_range) {
    // A failure leaves crowd_ null, and add_agent then tries to build it again.
    if (Status made = rebuild(std::max(options.capacity, 1), std::max(options.max_agent_radius, 0.1f)); !made)
        log_line(made.error + "; no agent can join it");
}

NavCrowd::~NavCrowd() { dtFreeCrowd(crowd_); }

// A pointer from here has both a matching generation and a Detour agent, so callers use s->agent
// without a test of their own.
const NavCrowd::Slot* NavCrowd::slot(AgentHandle h) const {
    const Slot* s = slots_.find(h.index, h.generation);
    return s && s->agent >= 0 ? s : nullptr;
}

NavCrowd::Slot* NavCrowd::slot(AgentHandle h) {
    return const_cast<Slot*>(static_cast<const NavCrowd*>(this)->slot(h));
}

bool NavCrowd::valid(AgentHandle h) const { return slot(h) != nullptr; }

// Detour's crowd has a fixed size: a larger one is made and every agent carried over. When it
// cannot be made, the crowd stays as it was.
Status NavCrowd::rebuild(int capacity, float max_radius) {
    dtCrowd* fresh = dtAllocCrowd();
    if (!fresh || !fresh->init(capacity, max_radius, mesh_->detour())) {
        dtFreeCrowd(fresh);
        return Status::fail("navigation: a crowd for " + std::to_string(capacity) + " agents could not be made");
    }
    struct Moved {
        Slot* slot;
        Vec3 position, velocity;
    };
    // Current positions and velocities are held by the old crowd and not by the slots, so they are
    // copied out before it is freed.
    std::vector<Moved> moved;
    // Index 0 is the null handle, so the walk starts at 1.
    for (uint32_t i = 1; i < slots_.end_index(); ++i) {
        if (!slots_.live(i) || slots_[i].agent < 0) continue;
        Slot& s = slots_[i];
        const dtCrowdAgent* ag = crowd_->getAgent(s.agent);
        moved.push_back({&s, to_vec(ag->npos), to_vec(ag->vel)});
    }
    dtFreeCrowd(crowd_);
    crowd_ = fresh;
    set_avoidance_qualities(*crowd_);
    capacity_ = capacity;
    max_radius_ = max_radius;
    for (Moved& m : moved) {
        // The old index means nothing in the new crowd; -1 keeps place() from removing an agent
        // there.
        m.slot->agent = -1;
        place(*m.slot, m.position, m.velocity);
    }
    return Status::ok();
}

// Gives the slot a new Detour agent built from its settings. False means the crowd took no agent,
// and the slot is then left without one. A stopped agent does not get the velocity.
bool NavCrowd::place(Slot& s, Vec3 position, Vec3 velocity) {
    if (s.agent >= 0) crowd_->removeAgent(s.agent);
    const float pos[3] = {position.x, position.y, position.z};
    const dtCrowdAgentParams p = detour_params(s.params, s.stopped, steering_, neighbour_range_);
    s.agent = crowd_->addAgent(pos, &p);
    if (s.agent < 0) return false;
    dtCrowdAgent* ag = crowd_->getEditableAgent(s.agent);
    if (!s.stopped) {
        ag->vel[0] = velocity.x;
        ag->vel[1] = velocity.y;
        ag->vel[2] = velocity.z;
    }
    // A new Detour agent has no target, so the remembered one is requested again.
    if (s.target) {
        const float t[3] = {s.target->position.x, s.target->position.y, s.target->position.z};
        crowd_->requestMoveTarget(s.agent, s.target->poly, t);
    }
    return true;
}

AgentHandle NavCrowd::add_agent(Vec3 position, const AgentParams& params) {
    const auto at = mesh_->closest_point(position);
    // The size test is written negated so that NaN is refused too.
    if (!at || !(params.radius > 0.f && params.height > 0.f)) return {};
    if (!crowd_ || live_ >= capacity_ || params.radius > max_radius_) {
        // Without a crowd the stored size is tried, at least 1; a full crowd doubles, 64 to 128;
        // one that is only too narrow for the radius keeps its capacity.
        const int capacity = !crowd_ ? std::max(capacity_, 1) : live_ >= capacity_ ? capacity_ * 2 : capacity_;
        if (Status grown = rebuild(capacity, std::max(max_radius_, params.radius)); !grown) {
            log_line(grown.error + "; the agent is not added");
            return {};
        }
    }

    const uint32_t index = slots_.insert(Slot{});
    Slot& s = slots_[index];
    s.params = params;
    if (!place(s, at->position, Vec3{0.f})) {
        slots_.erase(index);
        return {};
    }
    ++live_;
    return {index, slots_.generation(index)};
}

void NavCrowd::remove_agent(AgentHandle h) {
    Slot* s = slot(h);
    if (!s) return;
    crowd_->removeAgent(s->agent);
    slots_.erase(h.index);  // every handle to the old agent now reads invalid
    --live_;
}

std::optional<SurfacePoint> NavCrowd::place_target(Vec3 target) {
    const TargetKey key{std::bit_cast<uint32_t>(target.x), std::bit_cast<uint32_t>(target.y),
                        std::bit_cast<uint32_t>(target.z)};
    if (auto it = targets_.find(key); it != targets_.end()) return it->second;
    if (targets_.size() >= kMaxCachedTargets) targets_.clear();
    const auto at = mesh_->closest_point(target);
    // A target off the mesh is cached as well, as an empty result, so asking again costs no
    // search.
    targets_.emplace(key, at);
    return at;
}

bool NavCrowd::set_destination(AgentHandle h, Vec3 target) {
    Slot* s = slot(h);
    if (!s) return false;
    const auto at = place_target(target);
    if (!at) return false;
    const float t[3] = {at->position.x, at->position.y, at->position.z};
    if (!crowd_->requestMoveTarget(s->agent, at->poly, t)) return false;
    // Stored only once Detour has taken it, so a failed call keeps the earlier destination.
    s->target = at;
    return true;
}

std::optional<Vec3> NavCrowd::destination(AgentHandle h) const {
    const Slot* s = slot(h);
    if (!s || !s->target) return std::nullopt;
    return s->target->position;
}

// Updates the agent in place, so it keeps its path, unlike place().
void NavCrowd::apply_params(const Slot& s) {
    const dtCrowdAgentParams p = detour_params(s.params, s.stopped, steering_, neighbour_range_);
    crowd_->updateAgentParameters(s.agent, &p);
}

// The target stays requested: resetting it would make the agent forget where it was going.
void NavCrowd::set_stopped(AgentHandle h, bool stopped) {
    Slot* s = slot(h);
    if (!s || s->stopped == stopped) return;
    s->stopped = stopped;
    apply_params(*s);
    if (stopped) zero_motion(*crowd_->getEditableAgent(s->agent));
}

bool NavCrowd::is_stopped(AgentHandle h) const {
    const Slot* s = slot(h);
    return s && s->stopped;
}

void NavCrowd::set_speed(AgentHandle h, float speed) {
    Slot* s = slot(h);
    if (!s) return;
    // For a stopped agent the new speed waits in the slot and reaches Detour when the agent is
    // released.
    s->params.speed = std::max(speed, 0.f);
    apply_params(*s);
}

void NavCrowd::set_avoidance(AgentHandle h, Avoidance avoidance) {
    Slot* s = slot(h);
    if (!s) return;
    s->params.avoidance = avoidance;
    apply_params(*s);
}

// Keeps the destination, since place() requests it again, but drops the velocity.
bool NavCrowd::warp(AgentHandle h, Vec3 position) {
    Slot* s = slot(h);
    if (!s) return false;
    const auto at = mesh_->closest_point(position);
    if (!at) return false;
    // Re-adding resets the path state; the slot freed by the removal is taken again.
    return place(*s, at->position, Vec3{0.f});
}

void NavCrowd::move_by_code(AgentHandle h, Vec3 target) {
    Slot* s = slot(h);
    if (!s) return;
    dtCrowdAgent* ag = crowd_->getEditableAgent(s->agent);
    if (ag->state != DT_CROWDAGENT_STATE_WALKING) return;
    const float t[3] = {target.x, target.y, target.z};
    // Moving the corridor rather than just npos keeps the agent's path attached to where it
    // stands; npos is then copied from it so both agree.
    if (ag->corridor.movePosition(t, mesh_->query(), crowd_->getFilter(0))) {
        const float* p = ag->corridor.getPos();
        ag->npos[0] = p[0];
        ag->npos[1] = p[1];
        ag->npos[2] = p[2];
    }
}

Vec3 NavCrowd::position(AgentHandle h) const {
    const Slot* s = slot(h);
    return s ? to_vec(crowd_->getAgent(s->agent)->npos) : Vec3{0.f};
}

Vec3 NavCrowd::velocity(AgentHandle h) const {
    const Slot* s = slot(h);
    return s ? to_vec(crowd_->getAgent(s->agent)->vel) : Vec3{0.f};
}

const AgentParams* NavCrowd::params(AgentHandle h) const {
    const Slot* s = slot(h);
    return s ? &s->params : nullptr;
}

void NavCrowd::update(float dt) {
    if (dt > 0.f && live_ > 0) crowd_->update(dt, nullptr);
}

}  // namespace engine
