#include "content/autoplay.h"

#include "content/autoplay_steps.h"
#include "engine/core/world.h"
#include "match/GAME_SUPER.h"

namespace content {

namespace {
ContentOptions options;
bool finished = false;
}  // namespace

void configure(engine::World&, const ContentOptions& o) {
    options = o;
    finished = false;
}

void before_frame(engine::World& world) {
    if (!options.autoplay || finished) return;
    // The result panel shows over the arena, so it goes first.
    if (autoplay_result_step(world, options, finished)) return;
    if (autoplay_menu_step(world, options)) return;
    if (autoplay_store_step(world)) return;
    if (autoplay_demo_step(world, finished)) return;
    autoplay_match_step(world, options);
}

bool autoplay_finished() { return finished; }
int autoplay_status() { return options.autoplay && GAME_SUPER::save_failures() > 0 ? kExitSaveFailed : 0; }

}  // namespace content
