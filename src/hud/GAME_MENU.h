#pragma once
// GAME_MENU: the match HUD component (clock, results, menu and exit buttons) and its statics.
#include <string>

class GAME_MENU {
public:
    // ---------------------------------------------------------------- statics shared with the match
    static std::string Player_Name;   // the human team's name, written by match setup
    static bool GAMER_OVER;           // raised when the human leader is destroyed
    static bool Timer_YN;
};
