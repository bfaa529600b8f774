#pragma once
// The autopilot's steps, one per kind of screen. Each runs before a frame while its screen is up
// and feeds input through the same paths a finger uses.
#include "content/autoplay.h"

namespace engine {
class World;
}

namespace content {

// Main menu: type the name (if given) and press play. Returns true when it acted.
bool autoplay_menu_step(engine::World& world, const ContentOptions& options);
// Arena: steer the human leader with drags.
bool autoplay_match_step(engine::World& world, const ContentOptions& options);
// Store: preview a free skin, choose it, go back. Returns true while a store is up.
bool autoplay_store_step(engine::World& world);
// Trail demo: fly for a few seconds, print the flight and set `finished`.
bool autoplay_demo_step(engine::World& world, bool& finished);
// Result panel: (bonus first when asked) print the result; sets `finished` when done.
bool autoplay_result_step(engine::World& world, const ContentOptions& options, bool& finished);

}  // namespace content
