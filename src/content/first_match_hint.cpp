/*
 * Derives the hint's opacity from the match HUD. A HUD not seen before resets the state and may
 * use up a showing, which sets alpha_ to 1; a drag or the end of play then starts a fade that runs
 * on even if the finger lifts.
 */
#include "content/first_match_hint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "hud/GAME_MENU.h"
#include "match/GAME_SUPER.h"

namespace content {

bool FirstMatchHint::update(engine::World& world, float dt, platform::Settings& settings) {
    GAME_MENU* hud = world.find_first<GAME_MENU>();
    if (!hud) {
        match_ = {};
        alpha_ = 0.f;
        fading_ = false;
        covered_ = false;
        return false;
    }
    const engine::Object* menu = hud->Pan.get();
    covered_ = menu && menu->active_in_hierarchy();
    bool counted = false;
    if (match_ != engine::ComponentRef<GAME_MENU>(hud)) {
        match_ = hud;
        fading_ = false;
        alpha_ = 0.f;
        if (settings.hint_matches < platform::Settings::kHintMatches) {
            ++settings.hint_matches;
            alpha_ = 1.f;
            counted = true;
        }
    }
    if (alpha_ <= 0.f) return counted;
    const engine::Input& in = engine::input(world);
    const bool dragged = in.held() && (in.axis("Mouse X") != 0.f || in.axis("Mouse Y") != 0.f);   // any way
    if (dragged || !GAME_SUPER::Play_YN) fading_ = true;
    // With dt 0.06 each call takes off 0.1, so the hint is gone after about ten calls.
    if (fading_) alpha_ = std::max(0.f, alpha_ - dt / kFadeSeconds);
    return counted;
}

}  // namespace content
