#pragma once
// SCORE_Panel: the live leaderboard. Every frame shows the five best teams of the registry as five
// rows (place, score, team name, a swatch in the team colour), copied once from a row template.
// The rows are rewritten only in frames where a team, a score, a name or a team colour differs
// from what they show; a frame without a change costs a comparison and allocates nothing.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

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
    // What the rows were last written from: the registry's records in registration order.
    struct Shown {
        const Player_Info* info;
        int32_t score;
        std::string name;
        const engine::Material* mat;
        engine::Color color;
        bool operator==(const Shown&) const = default;
    };
    bool registry_changed(const Player_List_Map& list) const;
    void remember(const Player_List_Map& list);
    void write_rows();

    std::map<int32_t, engine::ObjectRef> Score_List;   // row index 0..4 -> row
    std::vector<Shown> shown_;
    std::vector<const Shown*> order_;                  // shown_ by score, the board's order
    bool written_ = false;
};
