/*
 * Makes a bot dodge: start() collects the navigation points, and a threatening contact draws one
 * at random as the parent Player's target and sends its agent there.
 */
#include "match/COM_1.h"

#include <nlohmann/json.hpp>

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "match/Player.h"
#include "match/refs.h"

void COM_1::start() { match_refs::refs_with_tag(world(), "nav", nav); }

void COM_1::on_trigger_enter(engine::Collider& other) {
    const engine::Object& o = other.object();
    if (o.name.find("Plus_Item") != std::string::npos) return;
    // "ALL_DIE" is a threat whatever its tag; a "tail" object is one unless it bears this sensor's
    // name.
    const bool threat = (o.name != Player_name && o.tag == "tail") || o.name == "ALL_DIE";
    if (!threat) return;
    // The sensor is a child of the runner, so the Player is looked up on the parent.
    engine::Object* root = object().parent();
    Player* player = root ? root->get<Player>() : nullptr;
    if (!player || nav.empty()) return;
    player->taget_pos = nav[engine::Random::range(0, int(nav.size()))];
    engine::Object* target = player->taget_pos.get();
    if (auto* a = player->agent.get(); a && target) a->set_destination(target->transform().position());
}

void COM_1::dump_fields(nlohmann::json& out) const {
    out["Player_name"] = Player_name;
    out["nav"] = match_refs::dump_refs(nav);
}
