#pragma once
// Collision layers of a match. Only these pairs report each other:
//   runner - segment, runner - pickup    the runner's overlap handler decides what is deadly
//   sensor - segment, sensor - pickup    the bot sensor's rule ignores pickups itself
//   arena  - pickup                      the setup object's trigger log
// Runners' bodies do not report each other: a follower is made on top of its spawner, and two
// runners touching is no kill in the rules (only segments and blasts are).
namespace engine {
class Physics;
}

namespace match_layers {

inline constexpr int kRunner = 1;
inline constexpr int kSegment = 2;
inline constexpr int kPickup = 3;
inline constexpr int kSensor = 4;
inline constexpr int kArena = 5;

void configure(engine::Physics& physics);

}  // namespace match_layers
