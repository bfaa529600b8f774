#pragma once
#include <cstdint>
#include <string>

#include "engine/core/material.h"

// One team's record in the match registry; made only by GAME_SUPER::ADD_Info.
struct Player_Info {
    std::string Player_Name;        // team name, equal to its registry key
    int32_t Player_Score = 0;       // +10 per runner destroyed by this team's segments
    int32_t Idol_cnt = 0;           // followers recruited minus runners lost; may go negative
    engine::MaterialRef Player_Mat; // team material; its main colour is the team colour
};
