#pragma once
// COM_1: a bot's evasion sensor. A trail segment entering it sends the runner to a fresh random
// navigation point.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handles.h"

class COM_1 : public engine::Component {
public:
    std::string Player_name;              // sensor name; segments bearing exactly it are ignored
    std::vector<engine::ObjectRef> nav;   // every navigation point

    void start() override;
    void on_trigger_enter(engine::Collider& other) override;

    const char* type_name() const override { return "COM_1"; }
    void dump_fields(nlohmann::json& out) const override;
};
