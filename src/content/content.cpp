#include "content/content.h"

#include "content/arena_scenes.h"
#include "content/match_templates.h"

#include "engine/core/world.h"
#include "engine/core/renderer.h"
#include "engine/scene/scene_manager.h"

namespace content {

void register_content(engine::World& world) {
    register_match_templates(world);
    register_arena_scenes(world);
    auto& scenes = world.scenes();
    // The main menu; its widgets arrive with the front end.
    scenes.register_scene("Main", engine::SceneDef{nullptr, [](engine::World& w, engine::Scene&, const engine::ScenePayload&) {
                                                       w.create_object("Main Camera").add<engine::Camera>();
                                                   }});
    scenes.register_alias("MAIN", "Main");
}

}  // namespace content
