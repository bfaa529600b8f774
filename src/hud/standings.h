#pragma once
// What the HUD shows of a match: the score order of the registry and the texts built from it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "match/GAME_SUPER.h"

// The registry's records by Player_Score, highest first; equal scores keep registration order, so
// the human team, registered first, leads its ties. A copy: clearing the registry leaves it intact.
std::vector<std::shared_ptr<Player_Info>> score_order(Player_List_Map& list);

// The clock text for `Timer_cnt` seconds left: "Time 2 : 00", "Time 0 : 59".
std::string clock_text(int32_t Timer_cnt);

// A leaderboard row: "1)  30 # Player".
std::string board_row_text(int32_t place, int32_t score, const std::string& name);
