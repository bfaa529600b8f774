#pragma once
// Everything an editor would hold: the scenes by name, the templates, the materials.
namespace engine {
class World;
}

namespace content {

// Registers every scene, template and material of the game with the world.
void register_content(engine::World& world);

// Escape in a window: opens the match menu when a match HUD is up.
void on_escape(engine::World& world);

}  // namespace content
