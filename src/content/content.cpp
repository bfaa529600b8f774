#include "content/content.h"

#include "content/arena_scenes.h"
#include "content/match_templates.h"
#include "content/scene_hud.h"
#include "content/scene_menu.h"
#include "engine/core/world.h"
#include "hud/GAME_MENU.h"

namespace content {

void register_content(engine::World& world) {
    register_match_templates(world);
    register_arena_scenes(world);
    register_front_end(world);
    register_hud(world);
}

void on_escape(engine::World& world) {
    if (auto* hud = world.find_first<GAME_MENU>()) hud->Click_Menu();
}

}  // namespace content
