#pragma once
// The profile values as JSON, for the state dump that bug reports and end-to-end tests read.
#include <nlohmann/json.hpp>

// {"SelectPlayer_num", "TopScore", "Total_Score", "Real_Player_name"}; the name is null while it
// has no value.
nlohmann::json profile_state();
