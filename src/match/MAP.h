#pragma once
// MAP: the setup component of an arena. Its creation step turns the loaded arena into a match.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handles.h"

class Player;

class MAP : public engine::Component {
public:
    std::vector<engine::ObjectRef> nav;     // every navigation point
    std::vector<engine::ObjectRef> start_;  // every start point (the design's `start`)
    int32_t MAX_ITEM = 30;                  // pickups to create

    static constexpr int kLeaders = 12;

    void start() override;
    void on_trigger_enter(engine::Collider& other) override;  // the trigger log

    const char* type_name() const override { return "MAP"; }
    void dump_fields(nlohmann::json& out) const override;

private:
    void human_steps(Player& p);
    void bot_steps(Player& p);
};
