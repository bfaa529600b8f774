#pragma once
// GAME_MENU: the match HUD controller. Runs the 120-second clock, opens and closes the menu panel,
// ends the match in game over or time up, and hands the match score to the bonus.
//
// [SECTION] Bonus event      GAME_MENU_Handler and the static event Bonus_btn
// [SECTION] Layout fields    panels, buttons and texts the scene fills in
// [SECTION] Statics          shared with the match: Timer_YN, Player_Name, GAMER_OVER
// [SECTION] Operations       creation, per frame, clock, results, button handlers
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handles.h"
#include "engine/core/routine.h"
#include "engine/ui/widgets.h"
#include "match/Player_Info.h"

// --------------------------------------------------------------------------------- [SECTION] Bonus event

// A bonus request: the bonus button pressed, the bonus display of the same panel, the score.
using GAME_MENU_Event = engine::Event<engine::ObjectRef, engine::ObjectRef, int32_t>;
using GAME_MENU_Handler = GAME_MENU_Event::Handler;

class GAME_MENU : public engine::Component {
public:
    static GAME_MENU_Event Bonus_btn;   // raised by the two bonus buttons; no subscriber at first

    // ----------------------------------------------------------------------------- [SECTION] Layout fields
    engine::ObjectRef Pan;              // menu panel
    engine::ObjectRef GaemOver_Pan;     // game-over result panel
    engine::ObjectRef END_Pan;          // time-up result panel
    engine::ObjectRef Time_Main;        // the clock's display
    engine::ObjectRef Borad;            // the board with the live leaderboard
    engine::ObjectRef Menu_Btn;         // opens the menu panel
    engine::ObjectRef over_Bonus_Btn;   // bonus button of the game-over panel
    engine::ObjectRef end_Bonus_Btn;    // bonus button of the time-up panel
    engine::ObjectRef over_bonuspan;    // bonus display of the game-over panel (child "BONUS_txt")
    engine::ObjectRef end_bonuspan;     // bonus display of the time-up panel (child "BONUS_txt")
    engine::ComponentRef<engine::Text> Top_Score;       // game over: best score
    engine::ComponentRef<engine::Text> you_Score;       // game over: the human team's score
    engine::ComponentRef<engine::Text> END_Top_Score;   // time up: best score
    engine::ComponentRef<engine::Text> END_you_Score;   // time up: the human team's score
    engine::ComponentRef<engine::Text> END_LV_Text;     // time up: the human team's place
    engine::ComponentRef<engine::Text> Timer;           // the clock text

    // ---------------------------------------------------------------------------------- [SECTION] Statics
    static bool Timer_YN;               // true while the clock is to keep running
    static std::string Player_Name;     // the human team's name, written by match setup
    static bool GAMER_OVER;             // raised when the human leader is destroyed

    static constexpr int32_t kMatchSeconds = 120;

    // ------------------------------------------------------------------------------- [SECTION] Operations
    void start() override;              // creation sequence: lower GAMER_OVER, hide panels, start the clock
    void update() override;             // a raised GAMER_OVER becomes the game-over result
    engine::Routine Timer_start();      // the clock: one step a second, time up at the 120th
    void Game_Over();                   // game-over result, unless the match already has its result
    void Game_END();                    // time-up result, unless the match already has its result

    void Click_Menu();                  // show the menu panel
    void Click_Return_Game();           // hide it
    void Click_Exit_Game();             // clear the registry, back to the menu through "Loding"
    void Click_overgame_ReWard();       // bonus request from the game-over panel
    void Click_endgame_ReWard();        // bonus request from the time-up panel

    // The score-ordered records the last result walked, as they were then (for the autopilot).
    const std::vector<Player_Info>& result_standings() const { return result_standings_; }

    const char* type_name() const override { return "GAME_MENU"; }
    void dump_fields(nlohmann::json& out) const override;

private:
    // Walks a score-ordered copy of the registry; at the human team's entry saves a new best
    // score, writes the texts (place counted from 1), keeps the score, clears the registry and
    // credits the total.
    void result_walk(const std::function<void(int32_t place, int32_t score)>& write_texts);

    int32_t plus_score = 0;             // the human team's match score, kept for the bonus

    int32_t Timer_cnt = 0;              // seconds still to run
    bool time_up_done_ = false;         // the time-up result has run; a later game over does not
    std::vector<Player_Info> result_standings_;
};
