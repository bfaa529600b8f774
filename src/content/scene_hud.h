#pragma once
// The match HUD scene "GAME_MENU" (clock, board, menu panel, result panels, rewarded bonus), the
// loading screen "Loding", the board's row template "HUD/Score_Pan", the way back to the menu when
// a scene fails to load, and the statics of the HUD and the loading screen for the state dump.
namespace engine {
class World;
}

namespace content {

// Object names of the HUD's and the loading screen's widgets, for tests and the autopilot.
namespace hud_names {
inline constexpr const char* kMenuBtn = "Menu_Btn";
inline constexpr const char* kReturnBtn = "Return_Btn";
inline constexpr const char* kExitBtn = "Exit_Btn";
inline constexpr const char* kOverExitBtn = "over_Exit_Btn";
inline constexpr const char* kEndExitBtn = "end_Exit_Btn";
inline constexpr const char* kOverBonusBtn = "over_Bonus_Btn";
inline constexpr const char* kEndBonusBtn = "end_Bonus_Btn";
inline constexpr const char* kBonusText = "BONUS_txt";
inline constexpr const char* kScorePanel = "Score_Panel";
inline constexpr const char* kRowTemplate = "HUD/Score_Pan";
inline constexpr const char* kBar = "Bar";
}  // namespace hud_names

void register_hud(engine::World& world);

}  // namespace content
