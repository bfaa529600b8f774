/*
 * Gathers four GAME_SUPER values into one JSON object; an unset name becomes null instead of being
 * dereferenced.
 */
#include "profile/profile_state.h"

#include "match/GAME_SUPER.h"

nlohmann::json profile_state() {
    return {
        {"SelectPlayer_num", GAME_SUPER::SelectPlayer_num},
        {"TopScore", GAME_SUPER::TopScore},
        {"Total_Score", GAME_SUPER::Total_Score},
        {"Real_Player_name", GAME_SUPER::Real_Player_name ? nlohmann::json(*GAME_SUPER::Real_Player_name) : nlohmann::json(nullptr)},
    };
}
