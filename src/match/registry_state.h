#pragma once
// The registry's records as JSON, for the state dump that bug reports and end-to-end tests read.
#include <nlohmann/json.hpp>

// Array of {"Player_Name", "Player_Score", "Idol_cnt", "color"} in registration order; "color" is
// the team material's main colour as [r, g, b, a], or null while the team has no material.
nlohmann::json registry_state();
