// The match clock, the two results, the menu and exit buttons and the bonus request.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/dump.h"
#include "engine/ui/ui_actions.h"
#include "hud_fixture.h"
#include "platform/rewarded_video.h"

namespace hud_test {
namespace {

using content::hud_names::kExitBtn;
using content::hud_names::kMenuBtn;
using content::hud_names::kOverBonusBtn;
using content::hud_names::kEndBonusBtn;

// Fixture for the clock test: with the text blanked before the first frame, the first step shows
// up as a change even though it writes what the layout already had.
class Clock : public HudMatch {
protected:
    // The layout's clock text is the first step's; blank it to see when that step runs.
    void before_first_frame() override { object("Timer")->get<engine::Text>()->text = ""; }
};

TEST_F(Clock, StepsOncePerSecondAndRunsOutAfter120Seconds) {
    teams = {{"Player", 40}, {"Bot", 10}};
    start_match();
    EXPECT_TRUE(GAME_MENU::Timer_YN);
    std::map<std::string, uint64_t> first_frame;   // each clock text, and the frame it appeared in
    // Goes frame by frame and records each text. emplace leaves an existing key alone, so the map
    // keeps the frame in which a text was first seen.
    const auto run_to_frame = [&](uint64_t last) {
        while (world.time().frame < last) {
            frames(1);
            first_frame.emplace(text("Timer"), world.time().frame);
        }
    };
    // Step k falls k whole seconds after frame 1, so nothing is shown during the first second.
    const auto step_frame = [](int k) { return uint64_t(1 + kFramesPerSecond * k); };   // created in frame 1

    run_to_frame(step_frame(120) - 1);
    // Step k shows 121 - k seconds: step 1 gives 2:00, step 61 gives 1:00, step 62 gives 0:59 and
    // step 120 gives 0:01. The time-up result comes in that last step, so 0:00 is not shown.
    EXPECT_EQ(first_frame["Time 2 : 00"], step_frame(1));
    EXPECT_EQ(first_frame["Time 1 : 00"], step_frame(61));
    EXPECT_EQ(first_frame["Time 0 : 59"], step_frame(62));
    EXPECT_EQ(text("Timer"), "Time 0 : 02");
    EXPECT_FALSE(shown("END_Pan")) << "one frame before 120 s";
    EXPECT_TRUE(GAME_SUPER::Play_YN);
    EXPECT_TRUE(leader()->Let_go);

    run_to_frame(step_frame(120));
    EXPECT_EQ(text("Timer"), "Time 0 : 01");
    EXPECT_TRUE(shown("END_Pan"));
    EXPECT_FALSE(shown("GaemOver_Pan"));
    EXPECT_TRUE(shown("Time_Main")) << "time up leaves the clock, board and menu button as they are";
    EXPECT_TRUE(shown("Borad"));
    EXPECT_TRUE(shown(kMenuBtn));
    EXPECT_FALSE(GAME_SUPER::Play_YN);
    EXPECT_FALSE(GAME_MENU::Timer_YN);
    EXPECT_FALSE(leader()->Let_go);
    EXPECT_EQ(text("END_LV_Text"), "1");
    EXPECT_EQ(text("END_Top_Score"), "Top Score : 40");
    EXPECT_EQ(text("END_you_Score"), "Your Score : 40");
    // The result empties the team registry and the colour pool is back at its full 20, ready for
    // the next match.
    EXPECT_TRUE(GAME_SUPER::Get_List().empty());
    EXPECT_EQ(GAME_SUPER::color_pool().size(), 20u);
    EXPECT_EQ(file_value("/TobScore.dat"), 40);
    EXPECT_EQ(file_value("/Total_Score.dat"), 40);

    run_to_frame(step_frame(125));
    EXPECT_EQ(text("Timer"), "Time 0 : 01") << "the clock has stopped";
    // count() looks without inserting; the [] used above would add the missing key and spoil the
    // size check below.
    EXPECT_EQ(first_frame.count("Time 0 : 00"), 0u);
    // The blank text was recorded during the first second and is not a step, so it is taken out
    // before the count.
    first_frame.erase("");
    EXPECT_EQ(first_frame.size(), 120u) << "one text per step";
}

TEST_F(HudMatch, GameOverMidMatchShowsItsPanelAndLetsOneMoreClockStepRun) {
    teams = {{"Player", 30}, {"Bot A", 50}, {"Bot B", 30}};
    start_match();
    // The menu panel is opened before the game over, to show further down that the result leaves
    // its state alone.
    ASSERT_TRUE(engine::press_button(world, kMenuBtn));
    ASSERT_TRUE(shown("Pan"));
    run_to_step(30);
    // Puts the game over inside the wait between steps 30 and 31, so that one step is still
    // pending when it happens.
    frames(20);
    GAME_MENU::GAMER_OVER = true;
    frames(1);

    EXPECT_TRUE(shown("GaemOver_Pan"));
    for (const char* hidden : {"Time_Main", "Borad", kMenuBtn, "END_Pan"}) EXPECT_FALSE(shown(hidden)) << hidden;
    EXPECT_TRUE(object("Pan")->active_self()) << "the menu panel keeps its state";
    EXPECT_FALSE(GAME_MENU::GAMER_OVER);
    EXPECT_FALSE(GAME_MENU::Timer_YN);
    EXPECT_FALSE(GAME_SUPER::Play_YN);
    EXPECT_EQ(text("Top_Score"), "Top Score : 30");
    EXPECT_EQ(text("you_Score"), "Your Score : 30");
    EXPECT_EQ(text("END_you_Score"), "Your Score : 0") << "game over writes no time-up text";
    EXPECT_TRUE(GAME_SUPER::Get_List().empty());
    EXPECT_EQ(file_value("/TobScore.dat"), 30);
    EXPECT_EQ(file_value("/Total_Score.dat"), 30);
    EXPECT_TRUE(leader()->Let_go) << "only time up stops the steering here; the death rule does it otherwise";

    const std::string before = text("Timer");
    run_to_step(31);
    // Step 31 shows 121 - 31 = 90 seconds. The wait already under way still ends in a step; after
    // that the lowered Timer_YN keeps the clock from going on.
    EXPECT_EQ(text("Timer"), "Time 1 : 30") << "one more step";
    run_to_step(40);
    EXPECT_EQ(text("Timer"), "Time 1 : 30") << "then the clock stops";
    EXPECT_NE(before, text("Timer"));
    EXPECT_FALSE(shown("END_Pan"));
}

// A game over in the clock's last wait: the last step still runs its time-up result, which finds
// the registry empty, so both panels show and the score is credited once. A death after time up (a
// segment still blasts) is only lowered: the time-up panel keeps its scores.
struct ResultCase {
    // Chooses the branch of the test: a game over during the clock's last wait, or one raised
    // after time is up.
    bool game_over_first;
    const char* panel;        // the panel with the scores
    const char* bonus_btn;
    const char* score_text;
    // True when the game over comes first, because the last clock step then opens the time-up
    // panel as well.
    bool both_shown;
};

// Runs the same checks for both orders of the two results: whichever finds the team first takes
// the score and empties the registry, so the other has nothing left to credit.
class ResultOrder : public HudMatch, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ResultOrder, TheScoreIsCreditedOnceWhicheverResultComesFirst) {
    const ResultCase& c = GetParam();
    teams = {{"Player", 20}, {"Bot", 10}};
    start_match();
    // Kept for comparison, since a result that finds no team must leave this text as it was.
    const std::string end_score_before = text("END_you_Score");
    if (c.game_over_first) {
        run_to_step(119);
        // Half-way through the last wait: step 119 is done and step 120 is still to come.
        frames(30);
        GAME_MENU::GAMER_OVER = true;
        frames(1);
        run_to_step(120);
        EXPECT_EQ(text("Timer"), "Time 0 : 01") << "the last step still shows its text";
        EXPECT_EQ(text("END_you_Score"), end_score_before) << "the time-up result found no team";
    } else {
        run_to_step(120);
        // The team was already credited and removed at step 120, so this request may change
        // neither the scores nor the panel.
        GAME_MENU::GAMER_OVER = true;
        frames(1);
        EXPECT_FALSE(GAME_MENU::GAMER_OVER) << "the late request is lowered";
    }
    frames(5);
    EXPECT_TRUE(shown(c.panel));
    EXPECT_EQ(shown("END_Pan") && shown("GaemOver_Pan"), c.both_shown);
    EXPECT_EQ(text(c.score_text), "Your Score : 20");
    // A second credit would make this 40.
    EXPECT_EQ(GAME_SUPER::Total_Score, 20);
    EXPECT_EQ(file_value("/Total_Score.dat"), 20);
    EXPECT_FALSE(GAME_SUPER::Play_YN);
    EXPECT_FALSE(GAME_MENU::Timer_YN);

    // Starts at -1, so a handler that was not called can be told from one that was passed 0.
    int32_t passed = -1;
    int listener = 0;
    GAME_MENU::Bonus_btn.subscribe(&listener, [&](engine::ObjectRef, engine::ObjectRef, int32_t s) { passed = s; });
    EXPECT_TRUE(engine::press_button(world, c.bonus_btn));
    // The event is static and the handler refers to local variables, so it has to be taken out
    // before the test returns.
    GAME_MENU::Bonus_btn.unsubscribe(&listener);
    EXPECT_EQ(passed, 20) << "the bonus gets the score of the result that found the team";
}

INSTANTIATE_TEST_SUITE_P(HudMatch, ResultOrder,
                         ::testing::Values(ResultCase{true, "GaemOver_Pan", kOverBonusBtn, "you_Score", true},
                                           ResultCase{false, "END_Pan", kEndBonusBtn, "END_you_Score", false}));

TEST_F(HudMatch, GameOverRaisedBeforeTheHudsFirstFrameIsDropped) {
    engine::scenes(world).load("HUD_Fixture");
    engine::scenes(world).apply_pending();
    engine::scenes(world).apply_pending();
    // Raised after the HUD is loaded but before it has run a frame. Its first frame lowers the
    // flag without showing a result, so a request left over from before cannot end the new match.
    GAME_MENU::GAMER_OVER = true;
    frames(3);
    EXPECT_FALSE(GAME_MENU::GAMER_OVER);
    EXPECT_FALSE(shown("GaemOver_Pan"));
    EXPECT_TRUE(GAME_SUPER::Play_YN);
    EXPECT_FALSE(GAME_SUPER::Get_List().empty());
}

// A human score, the scores of the bots and the place text expected from them.
struct PlaceCase {
    int32_t human;
    std::vector<int32_t> bots;
    std::string place;
};

class Places : public HudMatch, public ::testing::WithParamInterface<PlaceCase> {};

// The place is one more than the number of bots with a strictly higher score. With 10 against 40,
// 10, 30, 20 and 10, three bots are ahead and the place is 4; the equal ones do not count.
TEST_P(Places, TimeUpShowsThePlaceOfTheHumanTeamWhichLeadsItsTies) {
    const PlaceCase& c = GetParam();
    teams = {{"Player", c.human}};
    for (size_t i = 0; i < c.bots.size(); ++i) teams.push_back({"Bot " + std::to_string(i), c.bots[i]});
    start_match();
    // Calls the time-up result directly, so the case does not have to wait for the clock.
    hud().Game_END();
    EXPECT_EQ(text("END_LV_Text"), c.place);
    EXPECT_EQ(text("END_you_Score"), "Your Score : " + std::to_string(c.human));
}

INSTANTIATE_TEST_SUITE_P(HudMatch, Places,
                         ::testing::Values(PlaceCase{30, {20, 10}, "1"}, PlaceCase{30, {30, 30}, "1"},
                                           PlaceCase{20, {30, 20}, "2"}, PlaceCase{0, {0, 0, 0}, "1"},
                                           PlaceCase{10, {40, 10, 30, 20, 10}, "4"},
                                           PlaceCase{0, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, "12"}));

// The best score before the match, the score made in it, and whether the best-score file is
// expected to be written.
struct BestCase {
    int32_t stored;
    int32_t score;
    bool written;
};

class BestScore : public HudMatch, public ::testing::WithParamInterface<BestCase> {};

TEST_P(BestScore, IsWrittenOnlyWhenBeatenWhileTheTotalAlwaysGetsTheScore) {
    const BestCase& c = GetParam();
    // The bot beats every human score used here, so a result that took the winner's score instead
    // of the player's would fail.
    teams = {{"Player", c.score}, {"Bot", 500}};
    // Set before the match starts, as if an earlier session had left these values.
    GAME_SUPER::TopScore = c.stored;
    GAME_SUPER::Total_Score = 1000;
    start_match();
    hud().Game_END();
    const int32_t best = std::max(c.stored, c.score);
    EXPECT_EQ(GAME_SUPER::TopScore, best);
    EXPECT_EQ(text("END_Top_Score"), "Top Score : " + std::to_string(best));
    // An equal score does not count as beaten: 50 against a stored 50 writes no file, and neither
    // does 0 against 0. The directory starts without one, so its presence is enough to tell.
    EXPECT_EQ(file_exists("/TobScore.dat"), c.written);
    if (c.written) {
        EXPECT_EQ(file_value("/TobScore.dat"), c.score);
    }
    EXPECT_EQ(GAME_SUPER::Total_Score, 1000 + c.score);
    EXPECT_EQ(file_value("/Total_Score.dat"), 1000 + c.score) << "a score of 0 still rewrites the total";
}

INSTANTIATE_TEST_SUITE_P(HudMatch, BestScore,
                         ::testing::Values(BestCase{50, 60, true}, BestCase{50, 50, false}, BestCase{50, 40, false},
                                           BestCase{0, 0, false}, BestCase{0, 10, true}));

TEST_F(HudMatch, ResultWithoutTheHumanTeamChangesNoTextAndWritesNothing) {
    teams = {{"Player", 30}, {"Bot", 10}};
    start_match();
    // Changed after the start, so the result looks for a team that is not in the registry.
    GAME_MENU::Player_Name = "Someone else";
    GAME_MENU::GAMER_OVER = true;
    frames(1);
    EXPECT_TRUE(shown("GaemOver_Pan"));
    EXPECT_EQ(text("you_Score"), "Your Score : 0");
    EXPECT_FALSE(file_exists("/TobScore.dat"));
    EXPECT_FALSE(file_exists("/Total_Score.dat"));
    // Without a matching team the registry is left as it is, while a result that finds the team
    // empties it. The panel and the end of play do not depend on the match.
    EXPECT_EQ(GAME_SUPER::Get_List().size(), 2u);
    EXPECT_FALSE(GAME_SUPER::Play_YN);
}

TEST_F(HudMatch, ExitClearsTheRegistryWritesNothingAndGoesToTheMenuThroughLoding) {
    teams = {{"Player", 70}, {"Bot", 10}};
    start_match();
    // Takes a colour out of the pool, so the full 20 checked after the exit shows that it was put
    // back.
    GAME_SUPER::Get_Color();
    frames(90);
    ASSERT_TRUE(engine::press_button(world, kMenuBtn));
    ASSERT_TRUE(engine::press_button(world, content::hud_names::kReturnBtn));
    // The return button just closes the panel, so it has to be opened again to reach the exit
    // button.
    EXPECT_FALSE(shown("Pan"));
    ASSERT_TRUE(engine::press_button(world, kMenuBtn));
    ASSERT_TRUE(engine::press_button(world, kExitBtn));

    EXPECT_TRUE(GAME_SUPER::Get_List().empty());
    EXPECT_EQ(GAME_SUPER::color_pool().size(), 20u);
    EXPECT_EQ(Loding::SC, "MAIN");
    EXPECT_EQ(loaded_scenes(), std::vector<std::string>{"Loding"}) << "the arena and the HUD went together";
    // Gives the loading scene the frames it needs to pass on to the scene named in SC. The request
    // says "MAIN" and the loaded scene is listed as "Main".
    frames(3);
    EXPECT_EQ(loaded_scenes(), std::vector<std::string>{"Main"});
    EXPECT_FALSE(file_exists("/TobScore.dat"));
    EXPECT_FALSE(file_exists("/Total_Score.dat"));
    // The 70 points of the match are lost: leaving early is not a result and credits nothing.
    EXPECT_EQ(GAME_SUPER::Total_Score, 0);
}

TEST_F(HudMatch, BonusButtonPassesTheScoreOnceThenZero) {
    teams = {{"Player", 40}};
    start_match();
    struct Request {
        engine::ObjectRef btn, bonus;
        int32_t score;
    };
    std::vector<Request> requests;
    int listener = 0;
    // Listens beside the HUD's own bonus component, which also gets each request and opens the
    // video.
    GAME_MENU::Bonus_btn.subscribe(&listener, [&](engine::ObjectRef btn, engine::ObjectRef bonus, int32_t score) {
        requests.push_back({btn, bonus, score});
    });
    GAME_MENU::GAMER_OVER = true;
    frames(1);
    ASSERT_TRUE(engine::press_button(world, kOverBonusBtn));
    // The video covers the panel; close it to reach the button again.
    ASSERT_TRUE(engine::press_button(world, platform::kVideoCloseName));
    // Lets the closed video clear the screen before the button is pressed again.
    frames(1);
    ASSERT_TRUE(engine::press_button(world, kOverBonusBtn));
    GAME_MENU::Bonus_btn.unsubscribe(&listener);

    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].btn, object(kOverBonusBtn)->ref());
    EXPECT_EQ(requests[0].bonus, object("over_bonuspan")->ref());
    EXPECT_EQ(requests[0].score, 40);
    // The first press used up the score. The button stays usable after a video closed early, but
    // has nothing more to offer.
    EXPECT_EQ(requests[1].score, 0);
}

TEST_F(HudMatch, StateDumpShowsTheStaticsAndTheHudTexts) {
    teams = {{"Kim", 10}};
    start_match();
    // Set by hand so that the dump has a known value to show.
    Loding::SC = "MAP";
    const nlohmann::json statics = engine::dump_statics(world);
    EXPECT_EQ(statics["Loding.SC"], "MAP");
    EXPECT_EQ(statics["GAME_MENU.Timer_YN"], true);
    EXPECT_EQ(statics["GAME_MENU.GAMER_OVER"], false);
    EXPECT_EQ(statics["GAME_MENU.Player_Name"], "Kim");
    // An event is dumped as its number of subscribers.
    EXPECT_EQ(statics["GAME_MENU.Bonus_btn"], 1) << "the bonus listens";
    // Run between the two dumps: the statics are checked for a match in play, the component fields
    // for one that has ended.
    hud().Game_END();
    const nlohmann::json state = engine::dump_world(world);
    // Without this flag the test would pass with no check made if no object in the dump had the
    // component.
    bool found = false;
    for (const auto& o : state["objects"])
        if (o["components"].contains("GAME_MENU")) {
            found = true;
            const auto& f = o["components"]["GAME_MENU"];
            EXPECT_EQ(f["END_you_Score"], "Your Score : 10");
            EXPECT_EQ(f["plus_score"], 10);
            // A reference to an object is dumped as that object's serial number.
            EXPECT_EQ(f["END_Pan"], object("END_Pan")->serial());
        }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace hud_test
