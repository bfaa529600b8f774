/*
 * Recycles a collected pickup by moving it rather than destroying it; Move_Next() does nothing
 * before start() has run, and leaves the pickup in place when no navigation point is found.
 */
#include "match/Plus_Item.h"

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "match/GAME_SUPER.h"
#include "match/refs.h"

void Plus_Item::start() {
    match_refs::refs_with_tag(world(), "nav", nav);
    nav_set_ = true;
}

void Plus_Item::Move_Next() {
    if (!nav_set_) return;
    if (engine::Object* next = GAME_SUPER::Get_nav_Pos().get()) transform().set_position(next->transform().position());
}

void Plus_Item::dump_fields(nlohmann::json& out) const { out["nav"] = match_refs::dump_refs(nav); }
