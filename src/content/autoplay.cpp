/*
 * Offers each frame to the screen pilots in a fixed order and stops at the first that claims it.
 * Without autoplay, or once a pilot has set finished_, no pilot runs.
 */
#include "content/autoplay.h"

#include "content/autoplay_steps.h"
#include "engine/core/world.h"
#include "match/GAME_SUPER.h"

namespace content {

struct Autoplay::Pilots {
    Menu_Pilot menu;
    Match_Pilot match;
    Store_Pilot store;
    Demo_Pilot demo;
    Result_Pilot result;
};

Autoplay::Autoplay(ContentOptions options) : options_(std::move(options)), pilots_(std::make_unique<Pilots>()) {}
// Defaulted here, where Pilots is a complete type, because the unique_ptr's deleter needs one.
Autoplay::~Autoplay() = default;

void Autoplay::before_frame(engine::World& world) {
    if (!options_.autoplay || finished_) return;
    // The result panel shows over the arena, so it goes first.
    if (pilots_->result.step(world, options_, finished_)) return;
    if (pilots_->menu.step(world, options_)) return;
    if (pilots_->store.step(world)) return;
    if (pilots_->demo.step(world, finished_)) return;
    pilots_->match.step(world);
}

int Autoplay::status() const { return options_.autoplay && GAME_SUPER::save_failures() > 0 ? kExitSaveFailed : 0; }

}  // namespace content
