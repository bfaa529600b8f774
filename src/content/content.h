#pragma once
// Everything an editor would hold: the scenes by name, the templates, the materials.
#include <string>

namespace engine {
class World;
}

namespace content {

// Registers every scene, template and material of the game with the world.
void register_content(engine::World& world);

// The menu loads the profile when it is created; any other first scene has it loaded here, before
// its objects are built, so nothing reads or saves unloaded defaults.
void load_profile_for_start_scene(engine::World& world, const std::string& scene);

// Escape in a window: opens the match menu when a match HUD is up.
void on_escape(engine::World& world);

}  // namespace content
