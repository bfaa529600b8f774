#pragma once
// Navigation of the loaded arena: its mesh, the crowd over it, and the agents of the objects.
//
//   NavWorld   set_mesh() when an arena comes in; each frame, after the components' update(),
//              code moves are slid over the mesh, the crowd steps, and objects follow their agents
//   NavAgent   a component wrapping one crowd agent, made on first use at the object's position
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/nav/nav_crowd.h"
#include "engine/nav/nav_mesh.h"

namespace engine {

class World;
class NavAgent;

class NavWorld {
public:
    explicit NavWorld(World& world);
    ~NavWorld();

    void set_mesh(std::shared_ptr<NavMesh> mesh, CrowdOptions options = {});
    const NavMesh* mesh() const { return mesh_.get(); }
    NavCrowd* crowd() { return crowd_.get(); }
    const NavCrowd* crowd() const { return crowd_.get(); }

    void update(float dt);

private:
    friend class NavAgent;
    World& world_;
    std::shared_ptr<NavMesh> mesh_;
    std::unique_ptr<NavCrowd> crowd_;
    std::vector<ComponentId> agents_;
    std::vector<NavAgent*> live_;  // scratch of update(): the listed agents in the crowd this frame
    int frames_per_step_ = 1;
    int frames_waiting_ = 0;     // frames since the crowd last stepped
    float time_waiting_ = 0.f;   // ... and their time
};

class NavAgent : public Component {
public:
    AgentParams params;            // speed, acceleration, radius, height, avoidance
    bool update_rotation = true;   // turn the object to face where it walks

    void set_destination(const Vec3& target);
    std::optional<Vec3> destination() const;
    bool is_stopped() const { return stopped_; }
    void set_is_stopped(bool stopped);
    void set_obstacle_avoidance(Avoidance avoidance);
    void set_speed(float speed);
    Vec3 velocity() const;
    bool has_agent() const;

    void on_destroy() override;
    const char* type_name() const override { return "NavAgent"; }
    void dump_fields(nlohmann::json& out) const override;

private:
    friend class NavWorld;
    bool ensure_agent();
    NavWorld& nav();
    AgentHandle handle_;
    const NavCrowd* crowd_ = nullptr;   // the crowd the handle belongs to
    Vec3 synced_position_{0.f};
    std::optional<Vec3> destination_;   // asked for; kept across a crowd rebuild or a deactivation
    bool stopped_ = false;
    bool listed_ = false;               // in the nav world's list of agents
};

// The world's navigation, made on first use.
NavWorld& nav(World& world);

}  // namespace engine
