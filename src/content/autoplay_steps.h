#pragma once
// The autopilot's steps, one per kind of screen, each with what it remembers between frames. Each
// runs before a frame while its screen is up and feeds input through the same paths a finger uses.
#include <vector>

#include "content/autoplay.h"
#include "engine/core/handles.h"
#include "engine/core/math.h"
#include "engine/ui/scripted_input.h"
#include "match/match_view.h"

namespace engine {
class World;
}

namespace content {

// Main menu: type the name (if given) and press play, once per visit. True when it acted.
struct Menu_Pilot {
    engine::ComponentId visited;   // the menu of the visit already played; each visit makes a new one
    engine::ScriptedInput finger;

    bool step(engine::World& world, const ContentOptions& options);
};

// Arena: steer the human leader with drags. True while an arena is up.
struct Match_Pilot {
    struct Drag {
        bool down = false;
        int frames = 0;
        engine::Vec2 press{0.f};
        engine::Vec3 heading{0.f, 0.f, 1.f};
    } drag;
    // Reused by every decision, so steering allocates nothing once they have grown.
    std::vector<engine::Vec3> threats;
    std::vector<engine::Vec3> near_threats;   // of one direction
    std::vector<match_view::Pickup> pickups;

    bool step(engine::World& world);

private:
    engine::Vec3 choose_heading(engine::World& world, const match_view::Runner& me);
};

// Store: preview a free skin, choose it, go back. True while a store is up.
struct Store_Pilot {
    engine::ComponentId store;     // the store of this visit; each visit makes a new one
    enum class Step { preview, choose, back, done } next = Step::preview;
    engine::ScriptedInput finger;

    bool step(engine::World& world);
};

// Trail demo: fly for a few seconds, print the flight and set `finished`. True while a demo is up.
struct Demo_Pilot {
    engine::ComponentId flying;
    engine::Vec3 from{0.f};
    int frames = 0;

    bool step(engine::World& world, bool& finished);
};

// Result panel: (bonus first when asked) print the result; sets `finished` when done. True while
// a result panel shows.
struct Result_Pilot {
    engine::ComponentId bonus_pressed;   // the HUD whose bonus button was pressed, until printed

    bool step(engine::World& world, const ContentOptions& options, bool& finished);
};

}  // namespace content
