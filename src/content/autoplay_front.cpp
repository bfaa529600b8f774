// The autopilot in the store and in the trail demo. In the store it previews a free skin other
// than the worn one, chooses it and goes back (the menu step then plays a match); in the demo it
// holds the finger down with a slow sweep for a few seconds, prints how far it flew and ends.
#include <cstdio>
#include <string>

#include "content/autoplay_steps.h"
#include "content/scene_store.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "frontend/Game.h"
#include "frontend/Store.h"
#include "match/GAME_SUPER.h"

namespace content {

namespace {

constexpr int kFreeSkins = 8;
constexpr int kDemoFrames = 180;   // three seconds at the headless frame rate

bool select_shown(engine::World& world) {
    const engine::Object* view = world.find(store_names::kSelectView);
    return view && view->active_in_hierarchy();
}

}  // namespace

bool Store_Pilot::step(engine::World& world) {
    const Store* shown = world.find_first<Store>();
    if (!shown || !shown->started()) return false;
    if (shown->id() != store) {
        store = shown->id();
        next = Step::preview;
        finger = {};
    }
    if (!finger.idle()) {
        finger.feed(world);
        return true;
    }
    switch (next) {
        case Step::preview: {
            const int skin = GAME_SUPER::SelectPlayer_num % kFreeSkins + 1;
            if (!finger.tap_button(world, skin_button_name(skin))) engine::log_line("autoplay: cannot preview a skin");
            next = Step::choose;
            break;
        }
        case Step::choose:
            // The select button shows from the frame after the preview.
            if (!select_shown(world)) return true;
            if (!finger.tap_button(world, store_names::kSelect)) engine::log_line("autoplay: cannot choose the skin");
            next = Step::back;
            break;
        case Step::back:
            if (!finger.tap_button(world, store_names::kBack)) engine::log_line("autoplay: cannot leave the store");
            next = Step::done;
            break;
        case Step::done: return true;   // the loading screen takes over
    }
    finger.feed(world);
    return true;
}

bool Demo_Pilot::step(engine::World& world, bool& finished) {
    const Game* flyer = world.find_first<Game>();
    if (!flyer || !flyer->started()) return false;
    if (flyer->id() != flying) {
        flying = flyer->id();
        from = flyer->transform().position();
        frames = 0;
    }
    engine::Input& in = engine::input(world);
    const engine::Vec2 centre = in.screen_size() * 0.5f;
    if (frames == 0) in.pointer_down(centre);
    // A slow sweep to one side and back, so the flight curves.
    const float sweep = frames < kDemoFrames / 2 ? 1.f : -1.f;
    in.pointer_move(in.position() + engine::Vec2{sweep, 0.f});
    if (++frames < kDemoFrames) return true;
    in.pointer_up(in.position());
    const engine::Vec3 to = flyer->transform().position();
    std::printf("demo: flew %.0f units in %d frames\n", double(glm::distance(from, to)), kDemoFrames);
    std::fflush(stdout);
    flying = {};
    finished = true;
    return true;
}

}  // namespace content
