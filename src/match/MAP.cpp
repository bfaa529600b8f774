/*
 * Turns a loaded arena into a match. start() adds the HUD scene, hands the navigation and start
 * points to GAME_SUPER, then creates the leaders at start points and the pickups at navigation
 * points. Leader 0 goes through human_steps(), the others through bot_steps(), and each one made
 * is then offered to the registry under its new name.
 */
#include "match/MAP.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_manager.h"
#include "hud/GAME_MENU.h"
#include "match/COM_1.h"
#include "match/GAME_NAMES.h"
#include "match/GAME_SUPER.h"
#include "match/Player.h"
#include "match/Player_Control.h"
#include "match/refs.h"

using engine::Object;

void MAP::start() {
    engine::World& w = world();
    engine::scenes(w).load("GAME_MENU", engine::LoadMode::Additive);
    // Raised before the leaders exist, because Player::update() stops the agent and clears
    // is_Player whenever it finds this false.
    GAME_SUPER::Play_YN = true;
    match_refs::refs_with_tag(w, "nav", nav);
    match_refs::refs_with_tag(w, "start_pos", start_);
    GAME_SUPER::Set_nav(nav);
    GAME_SUPER::Set_start(start_);
    if (nav.empty() || start_.empty()) {
        engine::log_line("arena has no navigation or start points: no match");
        return;
    }

    for (int i = 0; i < kLeaders; ++i) {
        // The cursor advances before it is read: with 5 start points, leader 0 gets point 1,
        // leader 3 point 4 and leader 4 point 0, so points repeat.
        Object* spawn = GAME_SUPER::Get_start_Pos().get();
        const engine::Template tpl = w.resources().load("Player/MAIN_Player");
        Object* runner = spawn ? w.instantiate(tpl, spawn->transform().position(), spawn->transform().rotation()) : nullptr;
        Player* p = runner ? runner->get_in_children<Player>() : nullptr;
        if (!p) {
            engine::log_line("cannot make leader " + std::to_string(i));
            continue;
        }
        if (i == 0)
            human_steps(*p);
        else
            bot_steps(*p);
        // Must follow the steps above, since they set Player_name, the key of the record.
        GAME_SUPER::ADD_Info(p->Player_name);
    }

    // Pickups share points when there are fewer points than pickups: 30 pickups over 10 points go
    // round three times, three to a point.
    for (int i = 0; i < MAX_ITEM; ++i) {
        Object* point = GAME_SUPER::Get_nav_Pos().get();
        const engine::Template tpl = w.resources().load("ITEMS/Plus_Item");
        if (point) w.instantiate(tpl, point->transform().position(), point->transform().rotation());
    }
}

void MAP::human_steps(Player& p) {
    Object& root = p.object();
    engine::log_line(std::to_string(GAME_SUPER::SelectPlayer_num));
    p.Select_Player = GAME_SUPER::SelectPlayer_num;
    match_refs::show_skin(root, p.Select_Player);
    if (auto* agent = root.get<engine::NavAgent>()) agent->set_obstacle_avoidance(engine::Avoidance::none);
    root.add<Player_Control>();
    if (Object* cam = root.child("MainCamera")) cam->set_active(true);
    p.supervisor = true;
    p.ORG_PLAYER = true;
    // Reached without the menu (a scene started directly), the name has no value yet.
    p.Player_name = GAME_SUPER::Real_Player_name.value_or("Player");
    // Kept equal to the name start() registers next, so that the HUD can tell the human team's
    // record from the others.
    GAME_MENU::Player_Name = p.Player_name;
}

void MAP::bot_steps(Player& p) {
    Object& root = p.object();
    p.Select_Player = engine::Random::range(1, 16);
    match_refs::show_skin(root, p.Select_Player);
    // Bots switch their own camera off, while human_steps() switches its camera on.
    if (Object* cam = root.child("MainCamera")) cam->set_active(false);
    p.start_Navi();
    const int k = engine::Random::range(0, 9999);
    const std::string sensor_name = "Player_" + std::to_string(k);
    p.supervisor = false;
    const auto& names = GAME_NAMES::Name_List;
    // The upper bound is exclusive, so the list size gives indices 0 to size - 1; an empty list
    // falls back to "Bot".
    p.Player_name = names.empty() ? std::string("Bot") : names[size_t(engine::Random::range(0, int(names.size())))];
    if (Object* sensor = root.child("COM_1")) sensor->add<COM_1>().Player_name = sensor_name;
}

void MAP::on_trigger_enter(engine::Collider& other) { engine::log_line("ITEM = " + other.object().tag.str()); }

void MAP::dump_fields(nlohmann::json& out) const {
    out["nav"] = match_refs::dump_refs(nav);
    out["start"] = match_refs::dump_refs(start_);
    out["MAX_ITEM"] = MAX_ITEM;
}
