#include "hud/GAME_MENU.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/dump.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "frontend/Loding.h"
#include "hud/standings.h"
#include "match/GAME_SUPER.h"
#include "match/Player_Control.h"
#include "match/match_events.h"

GAME_MENU_Event GAME_MENU::Bonus_btn;
bool GAME_MENU::Timer_YN = false;
std::string GAME_MENU::Player_Name;
bool GAME_MENU::GAMER_OVER = false;

// ------------------------------------------------------------------------------------ bonus event


// ---------------------------------------------------------------------------------------- helpers

namespace {

void show(engine::ObjectRef ref, bool visible) {
    if (engine::Object* o = ref.get()) o->set_active(visible);
}

void write(const engine::ComponentRef<engine::Text>& ref, std::string text) {
    if (engine::Text* t = ref.get()) t->text = std::move(text);
}

}  // namespace

// ------------------------------------------------------------------------------------- operations

void GAME_MENU::start() {
    GAMER_OVER = false;
    show(END_Pan, false);
    show(Pan, false);
    show(GaemOver_Pan, false);
    Timer_YN = true;
    start_routine(Timer_start());
}

void GAME_MENU::update() {
    if (GAMER_OVER) Game_Over();
}

engine::Routine GAME_MENU::Timer_start() {
    Timer_cnt = kMatchSeconds;
    // The flag is read only here, after a step and before the next wait.
    while (Timer_YN) {
        co_await engine::wait_seconds(1.f);
        write(Timer, clock_text(Timer_cnt));
        match_events::clock_step.raise(Timer_cnt);
        --Timer_cnt;
        if (Timer_cnt == 0) {
            show(END_Pan, true);
            Game_END();
            if (auto* control = object().world().find_first<Player_Control>()) control->Let_go = false;
        }
    }
}

void GAME_MENU::result_walk(const std::function<void(int32_t place, int32_t score)>& write_texts) {
    const std::vector<std::shared_ptr<Player_Info>> ordered = score_order(GAME_SUPER::Get_List());
    if (!ordered.empty()) {
        result_standings_.clear();
        for (const auto& e : ordered) result_standings_.push_back(*e);
    }
    int32_t place = 1;
    for (const auto& e : ordered) {
        if (e->Player_Name == Player_Name) {
            const int32_t S = e->Player_Score;
            // Best score and total go to their files as one update; memory follows in the
            // results' order. A best score that could not be saved is not shown as the best either.
            const GAME_SUPER::ResultSave saved = GAME_SUPER::Save_Result(S);
            if (S > GAME_SUPER::TopScore && saved.saved) GAME_SUPER::TopScore = S;
            write_texts(place, S);
            plus_score = S;
            GAME_SUPER::Clear_Info();
            if (saved.saved) GAME_SUPER::Total_Score = saved.total;
        }
        ++place;
    }
}

void GAME_MENU::Game_Over() {
    // After time up the human leader can still die (a segment blasts). Running the game-over result
    // then would hide the time-up scores under an empty game-over panel, so the request is only
    // lowered; the blast and the vibration have happened already. A game over in the clock's last
    // wait is different: the last step's time-up result finds the registry empty and writes nothing.
    if (time_up_done_) {
        GAMER_OVER = false;
        return;
    }
    GAME_SUPER::Play_YN = false;
    show(GaemOver_Pan, true);
    show(Time_Main, false);
    show(Borad, false);
    show(Menu_Btn, false);
    show(END_Pan, false);
    result_walk([this](int32_t, int32_t S) {
        write(Top_Score, "Top Score : " + std::to_string(GAME_SUPER::TopScore));
        write(you_Score, "Your Score : " + std::to_string(S));
    });
    GAMER_OVER = false;
    Timer_YN = false;
    match_events::result_shown.raise(match_events::Result::Game_Over);
}

void GAME_MENU::Game_END() {
    time_up_done_ = true;
    GAME_SUPER::Play_YN = false;
    result_walk([this](int32_t place, int32_t S) {
        write(END_LV_Text, std::to_string(place));
        write(END_Top_Score, "Top Score : " + std::to_string(GAME_SUPER::TopScore));
        write(END_you_Score, "Your Score : " + std::to_string(S));
    });
    GAMER_OVER = false;
    Timer_YN = false;
    match_events::result_shown.raise(match_events::Result::Time_Up);
}

void GAME_MENU::Click_Menu() { show(Pan, true); }

void GAME_MENU::Click_Return_Game() { show(Pan, false); }

void GAME_MENU::Click_Exit_Game() {
    GAME_SUPER::Clear_Info();
    Loding::SC = "MAIN";
    engine::scenes(object().world()).load("Loding");
}

void GAME_MENU::Click_overgame_ReWard() {
    Bonus_btn.raise(over_Bonus_Btn, over_bonuspan, plus_score);
    plus_score = 0;
}

void GAME_MENU::Click_endgame_ReWard() {
    Bonus_btn.raise(end_Bonus_Btn, end_bonuspan, plus_score);
    plus_score = 0;
}

void GAME_MENU::dump_fields(nlohmann::json& out) const {
    const auto text = [](const engine::ComponentRef<engine::Text>& ref) {
        const engine::Text* t = ref.get();
        return t ? nlohmann::json(t->text) : nlohmann::json(nullptr);
    };
    out["Pan"] = engine::dump_ref(Pan);
    out["GaemOver_Pan"] = engine::dump_ref(GaemOver_Pan);
    out["END_Pan"] = engine::dump_ref(END_Pan);
    out["Time_Main"] = engine::dump_ref(Time_Main);
    out["Borad"] = engine::dump_ref(Borad);
    out["Menu_Btn"] = engine::dump_ref(Menu_Btn);
    out["over_Bonus_Btn"] = engine::dump_ref(over_Bonus_Btn);
    out["end_Bonus_Btn"] = engine::dump_ref(end_Bonus_Btn);
    out["over_bonuspan"] = engine::dump_ref(over_bonuspan);
    out["end_bonuspan"] = engine::dump_ref(end_bonuspan);
    out["Top_Score"] = text(Top_Score);
    out["you_Score"] = text(you_Score);
    out["END_Top_Score"] = text(END_Top_Score);
    out["END_you_Score"] = text(END_you_Score);
    out["END_LV_Text"] = text(END_LV_Text);
    out["Timer"] = text(Timer);
    out["plus_score"] = plus_score;
    out["Timer_cnt"] = Timer_cnt;
    out["time_up_done"] = time_up_done_;
}
