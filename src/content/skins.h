#pragma once
// The sixteen runner skins: small models of a few primitives, told apart at a glance by colour
// and by what they wear.
namespace engine {
class Object;
class World;
}  // namespace engine

namespace content {

inline constexpr int kSkinCount = 16;

// Builds the model of skin `skin` (1..16) under `parent`, named "MAIN_Player <skin>".
engine::Object& build_skin_model(engine::World& world, int skin, engine::Object* parent);

}  // namespace content
