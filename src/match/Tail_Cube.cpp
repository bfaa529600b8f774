#include "match/Tail_Cube.h"

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "match/Player.h"

engine::Routine Tail_Cube::item_start() {
    co_await engine::wait_seconds(cool);
    object().name = "ALL_DIE";
    spawn_blast("ITEMS/boom", transform().position(), transform().rotation(), 1.f);
}

void Tail_Cube::start_Boom(float m_cool) {
    cool = m_cool;
    start_routine(item_start());
}

void Tail_Cube::dump_fields(nlohmann::json& out) const { out["cool"] = cool; }
