/*
 * Defines three HUD statics that exist independently of any HUD object.
 */
#include "hud/GAME_MENU.h"

std::string GAME_MENU::Player_Name;
bool GAME_MENU::GAMER_OVER = false;
bool GAME_MENU::Timer_YN = false;
