/*
 * Sorts a copied list of shared records and formats the clock and board texts.
 */
#include "hud/standings.h"

#include <algorithm>
#include <fmt/format.h>

std::vector<std::shared_ptr<Player_Info>> score_order(Player_List_Map& list) {
    std::vector<std::shared_ptr<Player_Info>> ordered = list.records();
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a->Player_Score > b->Player_Score; });
    return ordered;
}

// The seconds are padded to two digits: 65 splits into 1 and 5 and gives "Time 1 : 05".
std::string clock_text(int32_t Timer_cnt) { return fmt::format("Time {} : {:02}", Timer_cnt / 60, Timer_cnt % 60); }

std::string board_row_text(int32_t place, int32_t score, const std::string& name) {
    return fmt::format("{})  {} # {}", place, score, name);
}
