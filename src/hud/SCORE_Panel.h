#pragma once
// SCORE_Panel: the live leaderboard. Every frame shows the five best teams of the registry as five
// rows (place, score, team name, a swatch in the team colour), copied once from a row template.
#include <cstdint>
#include <map>

#include "engine/core/component.h"
#include "engine/core/handles.h"
#include "engine/core/resources.h"
#include "match/GAME_SUPER.h"

class SCORE_Panel : public engine::Component {
public:
    engine::Template Score_Pan;                    // the row: a text and an image on it or below it
    static Player_List_Map* get_Player_List;       // the registry as of this frame

    static constexpr int32_t kRows = 5;
    static constexpr float kRowSpacing = 50.f;     // units between rows, the first at the panel

    void start() override;                         // makes the five rows under the panel
    void update() override;                        // rewrites them from the registry

    const char* type_name() const override { return "SCORE_Panel"; }
    void dump_fields(nlohmann::json& out) const override;

private:
    std::map<int32_t, engine::ObjectRef> Score_List;   // row index 0..4 -> row
};
