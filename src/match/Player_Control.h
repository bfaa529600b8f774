#pragma once
// Player_Control: touch steering of the human leader. The drag from the press point sets the
// heading of child "A"; the runner runs forward at 5 units per second while Let_go is true.
#include "engine/core/component.h"
#include "engine/core/handles.h"
#include "engine/core/math.h"

class Player_Control : public engine::Component {
public:
    engine::ObjectRef A;          // child "A", turned to the heading
    engine::ObjectRef B;          // child "B", moved to the press point when the finger goes up
    bool Let_go = true;           // the runner moves while true
    engine::Vec3 V3{0.f};         // press point, pixels
    engine::Vec3 V4{0.f};         // drag vector on the ground

    static constexpr float kSpeed = 5.f;

    void start() override;
    void update() override;

    const char* type_name() const override { return "Player_Control"; }
    void dump_fields(nlohmann::json& out) const override;
};
