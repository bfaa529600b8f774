#pragma once
// Game: the free-flying trail demo. While the pointer is held the object flies forward and turns
// with the pointer's horizontal motion; all the time it leaves enlarged copies of `Tail` behind.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/resources.h"
#include "engine/core/routine.h"

class Game : public engine::Component {
public:
    engine::Template Tail;        // the trail piece that is copied
    float rotX = 0.f;             // this frame's turn, degrees

    static constexpr float kDropPeriod = 0.1f;                    // seconds between pieces
    static constexpr engine::Vec3 kCopyScale{20.f, 20.f, 20.f};
    static constexpr float kCopyLifetime = 2.f;                   // seconds
    static constexpr float kTurnFactor = 130.f;
    static constexpr float kForwardSpeed = 500.f;                 // units per second

    void start() override;        // starts SS
    void update() override;       // steering while the pointer is held

    engine::Routine SS();         // drops a piece every kDropPeriod, for as long as the object lives

    const char* type_name() const override { return "Game"; }
    void dump_fields(nlohmann::json& out) const override;
};
