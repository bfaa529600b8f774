/*
 * Passes a button press, with its skin number, to the listeners of player_set.
 */
#include "frontend/Store_BTN.h"

#include "engine/core/log.h"

Store_BTN_Event Store_BTN::player_set;

void Store_BTN::Click_btn(int32_t s) { player_set.raise(s); }

void Store_BTN::clicked() { engine::log_line("AAAA"); }
