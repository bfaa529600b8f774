#pragma once
// The trail demo scene "Demo" (start it with --scene Demo): a flyer that leaves large trail
// pieces, over a wide floor with posts to show the motion.
namespace engine {
class World;
}

namespace content {

namespace demo_names {
inline constexpr const char* kScene = "Demo";
inline constexpr const char* kFlyer = "Flyer";
inline constexpr const char* kTail = "Demo/Tail";   // the trail piece template
}  // namespace demo_names

void register_demo(engine::World& world);   // the scene and its trail piece template

}  // namespace content
