/*
 * Fills a world with the game's templates, scenes and HUD; the profile load looks the start scene
 * up by name, so it must run after register_content().
 */
#include "content/content.h"

#include "content/arena_scenes.h"
#include "content/match_templates.h"
#include "content/scene_hud.h"
#include "content/scene_menu.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "hud/GAME_MENU.h"
#include "match/GAME_SUPER.h"

namespace content {

void register_content(engine::World& world) {
    register_match_templates(world);
    register_arena_scenes(world);
    register_front_end(world);
    register_hud(world);
}

void load_profile_for_start_scene(engine::World& world, const std::string& scene) {
    // Both spellings count as the menu; an unregistered name loads nothing.
    const bool menu = scene == "Main" || scene == "MAIN";
    if (!menu && engine::scenes(world).has(scene)) GAME_SUPER::First_Data();
}

void on_escape(engine::World& world) {
    if (auto* hud = world.find_first<GAME_MENU>()) hud->Click_Menu();
}

}  // namespace content
