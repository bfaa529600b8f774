/*
 * Times a segment's life: the routine waits out `cool`, turns the segment deadly to all teams,
 * then shows the blast and tells listeners. `cool` must be set before the routine starts.
 */
#include "match/Tail_Cube.h"

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/core/renderer.h"
#include "match/Player.h"
#include "match/match_events.h"

engine::Routine Tail_Cube::item_start() {
    co_await engine::wait_seconds(cool);
    // Player::hit_by() exempts a runner from segments bearing its team's name, so this rename ends
    // the owner's immunity.
    object().name = "ALL_DIE";
    spawn_blast(world(), "ITEMS/boom", transform().position(), transform().rotation(), 1.f);
    if (match_events::segment_blast.size() == 0) co_return;
    const auto* r = object().get_in_children<engine::MeshRenderer>();
    match_events::segment_blast.raise({transform().position(), r ? r->main_color() : engine::Color(1.f)});
}

void Tail_Cube::start_Boom(float m_cool) {
    cool = m_cool;
    start_routine(item_start());
}

void Tail_Cube::dump_fields(nlohmann::json& out) const { out["cool"] = cool; }
