/*
 * Turns the live team registry into a JSON array, reading each record without changing it.
 */
#include "match/registry_state.h"

#include "match/GAME_SUPER.h"

nlohmann::json registry_state() {
    nlohmann::json records = nlohmann::json::array();
    for (const auto& info : GAME_SUPER::Get_List().records()) {
        // Stays null for a team without a material, so readers can tell that apart from a real
        // colour.
        nlohmann::json color = nullptr;
        if (info->Player_Mat) {
            const engine::Color& c = info->Player_Mat->color;
            color = {c.r, c.g, c.b, c.a};
        }
        records.push_back({{"Player_Name", info->Player_Name},
                           {"Player_Score", info->Player_Score},
                           {"Idol_cnt", info->Idol_cnt},
                           {"color", std::move(color)}});
    }
    return records;
}
