#pragma once
// The hint over the arena in a data folder's first few matches: how to steer and what kills.
// It fades at the first drag (or when the match ends) and is drawn by the window, outside the
// scenes, so it changes nothing a rule, a test or a state dump sees. Each match that shows it
// is counted in the settings, so a new player sees it platform::Settings::kHintMatches times.
#include <string>

#include "engine/core/handles.h"
#include "platform/settings.h"

namespace engine {
class World;
}
class GAME_MENU;

namespace content {

class FirstMatchHint {
public:
    static constexpr const char* kText =
        "Drag to steer\n"
        "Other teams' trails and blasts kill\n"
        "Gold pickups lengthen your trail and bring followers";
    static constexpr float kFadeSeconds = 0.6f;

    // Once a frame, with the frame's input fed and before the world steps (a step ends the
    // input's frame). True when a new match took one of the hint's showings from `settings` (the
    // caller saves them).
    bool update(engine::World& world, float dt, platform::Settings& settings);
    float alpha() const { return covered_ ? 0.f : alpha_; }   // 0: not shown (or the match menu is open)
    bool fading() const { return fading_; }

private:
    engine::ComponentRef<GAME_MENU> match_;   // the HUD of the match last seen
    float alpha_ = 0.f;
    bool fading_ = false;
    bool covered_ = false;
};

}  // namespace content
