#pragma once
// Crowd of agents moving over one NavMesh (Detour's crowd underneath).
//
//   AgentHandle     slot index + generation; 0 is null, a removed agent's handle reads invalid
//   Avoidance       none, or one of Detour's four avoidance qualities
//   AgentParams     speed, acceleration, radius, height, avoidance
//   NavCrowd        add/remove, destination, stop, code-driven moves, per-frame update
//
// Game thread only. Capacity grows on demand, so handles stay valid when the crowd is rebuilt.
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/slot_map.h"
#include "engine/nav/nav_mesh.h"

class dtCrowd;

namespace engine {

struct AgentHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const AgentHandle&) const = default;
};

enum class Avoidance : uint8_t { none, low, medium, good, high };  // low..high: Detour quality 0..3

struct AgentParams {
    float speed = 5.f;
    float acceleration = 20.f;
    float radius = 0.5f;
    float height = 2.f;
    Avoidance avoidance = Avoidance::none;
};

// Path steering of every agent; obstacle avoidance is per agent.
enum SteeringFlags : uint8_t {
    kAnticipateTurns = 1,    // DT_CROWD_ANTICIPATE_TURNS
    kSeparation = 4,         // DT_CROWD_SEPARATION
    kOptimizeVisibility = 8, // DT_CROWD_OPTIMIZE_VIS
    kOptimizeTopology = 16,  // DT_CROWD_OPTIMIZE_TOPO
};
// Measured in bench_nav on the shipped arenas: the two path optimisations cost about a quarter more
// per agent and brought wandering agents to their points no more often (arenas of ~100 polygons);
// separation costs as much and makes them arrive less often.
inline constexpr uint8_t kDefaultSteering = kAnticipateTurns;

struct CrowdOptions {
    int capacity = 64;                  // first size; doubles when full
    float max_agent_radius = 1.f;       // grows with the largest agent added
    uint8_t steering = kDefaultSteering;
    float neighbour_range = 12.f;       // how far an agent looks for others to avoid, in its radii
    // The crowd steps once every this many frames, over their summed time; in between, objects
    // glide on at their agents' last velocity. Steering is the crowd's largest per-frame cost.
    int frames_per_step = 1;
};

class NavCrowd {
public:
    explicit NavCrowd(std::shared_ptr<NavMesh> mesh, CrowdOptions options = {});
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    AgentHandle add_agent(Vec3 position, const AgentParams& params);  // null when no mesh near
    void remove_agent(AgentHandle h);
    bool valid(AgentHandle h) const;

    bool set_destination(AgentHandle h, Vec3 target);         // false when the target is off the mesh
    std::optional<Vec3> destination(AgentHandle h) const;     // the target as placed on the mesh
    void set_stopped(AgentHandle h, bool stopped);            // stopped: keeps its destination, stands still
    bool is_stopped(AgentHandle h) const;
    void set_speed(AgentHandle h, float speed);
    void set_avoidance(AgentHandle h, Avoidance avoidance);
    bool warp(AgentHandle h, Vec3 position);                  // jump; false when off the mesh
    void move_by_code(AgentHandle h, Vec3 target);            // slides along walls, stays on the mesh

    Vec3 position(AgentHandle h) const;                       // zero for an invalid handle
    Vec3 velocity(AgentHandle h) const;
    const AgentParams* params(AgentHandle h) const;           // null for an invalid handle

    void update(float dt);
    int agent_count() const { return live_; }
    int capacity() const { return capacity_; }
    const NavMesh& mesh() const { return *mesh_; }

private:
    struct Slot {
        int agent = -1;               // index in the Detour crowd; -1 while it has none
        AgentParams params;
        bool stopped = false;
        std::optional<SurfacePoint> target;
    };

    // The mesh never changes under a crowd, so a target's place on it is worked out once: bots
    // head for the same few dozen points over and over, and each search visits tens of polygons.
    struct TargetKey {
        uint32_t x, y, z;  // the target's bits, so a cached place is the one a search would give
        bool operator==(const TargetKey&) const = default;
    };
    struct TargetHash {
        size_t operator()(const TargetKey& k) const {
            return size_t((uint64_t(k.x) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(k.y) * 0xC2B2AE3D27D4EB4Full) ^
                          (uint64_t(k.z) * 0x165667B19E3779F9ull));
        }
    };
    static constexpr size_t kMaxCachedTargets = 4096;  // past this, targets are not a few points: start over
    std::optional<SurfacePoint> place_target(Vec3 target);

    const Slot* slot(AgentHandle h) const;
    Slot* slot(AgentHandle h);
    bool place(Slot& s, Vec3 position, Vec3 velocity);  // (re)creates the Detour agent
    void apply_params(const Slot& s);
    Status rebuild(int capacity, float max_radius);

    std::shared_ptr<NavMesh> mesh_;
    dtCrowd* crowd_ = nullptr;
    SlotMap<Slot> slots_;
    std::unordered_map<TargetKey, std::optional<SurfacePoint>, TargetHash> targets_;
    int capacity_ = 0;
    float max_radius_ = 0.f;
    int live_ = 0;
    uint8_t steering_;
    float neighbour_range_;
};

}  // namespace engine
