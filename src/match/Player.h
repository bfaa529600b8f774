#pragma once
// Player: one runner of a match (a leader made by match setup or a follower made by a pickup).
//
//   start()          creation step: team material, way-marker tint, trail routine
//   update()         leaves play once the match is over
//   start_Navi()     begin wandering between navigation points (bots and followers)
//   Navi_set         the wander routine
//   Tail_set         the trail routine: one segment every 0.2 s
//   on_trigger_*     pickups and deadly contacts
//   Dies             the death routine
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handles.h"
#include "engine/core/material.h"
#include "engine/core/resources.h"
#include "engine/nav/nav_world.h"

class Player : public engine::Component {
public:
    engine::ObjectRef m_Camera;                   // camera object switched by camera_set
    engine::Template m_Tail;                      // trail segment template
    engine::ObjectRef PO;                         // drop point of trail segments
    engine::ObjectRef m_waygo;                    // way-marker
    engine::ComponentRef<engine::NavAgent> agent; // the agent on the runner's root
    engine::ObjectRef taget_pos;                  // navigation point heading for; empty on the human
    std::string Player_name;                      // team name
    std::vector<engine::ObjectRef> nav;           // every navigation point
    bool is_Player = true;                        // in play; once false never true again
    float cool_Time = 3.f;                        // life of the segments dropped from now on
    int32_t Select_Player = 1;                    // skin number
    bool ORG_PLAYER = false;                      // the human leader
    bool supervisor = false;                      // a runner of the human's team
    int32_t MAX_IDOL = 10;                        // follower cap of a bot team
    engine::MaterialRef team_mat;                 // team material

    void start() override;
    void update() override;
    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_stay(engine::Collider& other) override;

    void start_Navi();
    void camera_set(bool yn);
    void View_waygo(bool yn);
    void Plus_cool();

    engine::Routine Navi_set();
    engine::Routine Tail_set();
    engine::Routine Dies();

    const char* type_name() const override { return "Player"; }
    void dump_fields(nlohmann::json& out) const override;

private:
    void on_overlap(engine::Collider& other);
    void take_pickup(engine::Object& item);
    void recruit_follower();
    void hit_by(engine::Object& other);
    void drop_segment();
    void retarget();
};

// Short-lived blast at a placement in `world`, scaled on all three axes, destroyed 0.5 s later.
void spawn_blast(engine::World& world, const std::string& template_path, const engine::Vec3& position,
                 const engine::Quat& rotation, float scale);
