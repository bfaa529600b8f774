#pragma once
// Tail_Cube: a trail segment. Live under its team's name for `cool` seconds, then "ALL_DIE" and a
// blast; destroyed 0.1 s after that by the timer set when it was dropped.
#include "engine/core/component.h"

class Tail_Cube : public engine::Component {
public:
    float cool = 0.f;   // seconds the segment stays live

    engine::Routine item_start();
    void start_Boom(float m_cool);

    double dropped_at = 0.0;   // world time of the drop; the autopilot reads how long a segment has left

    const char* type_name() const override { return "Tail_Cube"; }
    void dump_fields(nlohmann::json& out) const override;
};
