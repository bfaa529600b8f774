#pragma once
// Plus_Item: a pickup. Collected pickups move on to the next navigation point.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handles.h"

class Plus_Item : public engine::Component {
public:
    std::vector<engine::ObjectRef> nav;   // every navigation point; set by the creation step

    void start() override;
    void Move_Next();

    const char* type_name() const override { return "Plus_Item"; }
    void dump_fields(nlohmann::json& out) const override;

private:
    bool nav_set_ = false;
};
