/*
 * Sets which collision layers report overlaps, clearing the whole 32 by 32 table before enabling
 * five pairs, so settings made earlier cannot linger.
 */
#include "match/layers.h"

#include "engine/physics/physics.h"

namespace match_layers {

void configure(engine::Physics& physics) {
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b) physics.set_layers_report(a, b, false);
    physics.set_layers_report(kRunner, kSegment, true);
    physics.set_layers_report(kRunner, kPickup, true);
    physics.set_layers_report(kSensor, kSegment, true);
    physics.set_layers_report(kSensor, kPickup, true);
    physics.set_layers_report(kArena, kPickup, true);
}

}  // namespace match_layers
