#pragma once
// In a browser's page the phone's own keyboard and input method type into a hidden text input,
// never into the canvas. Its whole value reaches the game at every change and becomes the keys
// that would have made it (Backspaces, then the typed text), through the one door every key goes
// through, so a field edits, records and replays the same however its text was typed. The input
// follows the field in edit: focused, holding the field's text, the whole of it selected at first.
#include "engine/core/math.h"

namespace engine {
class World;
}

namespace engine::gfx::page_keys {

// Before a frame's events: the keys the page's input made since the last frame. `feed` false
// (a replay, the autopilot) drops them.
void apply(World& world, bool feed);
// After them: the page's input starts, follows and ends the field's edit. `points` is the window's
// size in CSS pixels, `pixels` its drawable size, for the page's questions between frames.
void follow(World& world, bool feed, Vec2 points, Vec2 pixels);

}  // namespace engine::gfx::page_keys
