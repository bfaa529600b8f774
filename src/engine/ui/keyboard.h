#pragma once
// Keys reach the game through one door, whoever presses them (the window, a script, a replay):
// typed text and Backspace edit the focused InputField, Enter ends its edit, Escape ends an edit.
// Every key is noted in the frame's input, so a recording sees it too.
#include "engine/input/input.h"

namespace engine {

class World;

// Applies the key now (between frames). False for an Escape that no field took: the caller's
// own Escape (the match menu) is due.
bool send_key(World& world, const KeyPress& key);

}  // namespace engine
