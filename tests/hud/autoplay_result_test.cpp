// The autopilot on a result panel: what it prints, and the bonus it watches first when asked.
#include <gtest/gtest.h>

#include "content/autoplay_steps.h"
#include "hud_fixture.h"

namespace hud_test {
namespace {

// Fixture that drives the autopilot through a finished match and returns what it printed, so the
// tests can compare the whole output at once.
class AutoplayResult : public HudMatch {
protected:
    // Runs the result step before each frame, as the program does, until it has finished.
    std::string play_out(const content::ContentOptions& options) {
        testing::internal::CaptureStdout();
        bool finished = false;
        bool acted = true;
        content::Result_Pilot pilot;
        // Ends when the pilot reports that it is finished, or when a step declines to act. The
        // limit of 2000 frames turns a pilot that hangs into a failure and must leave room for a
        // whole video.
        for (int i = 0; i < 2000 && acted && !finished; ++i) {
            acted = pilot.step(world, options, finished);
            // No frame is run after the finishing step, so the world stays as the pilot left it.
            if (!finished) frames(1);
        }
        EXPECT_TRUE(acted);
        EXPECT_TRUE(finished);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(AutoplayResult, StaysOutOfTheWayUntilAResultShows) {
    engine::scenes(world).load("HUD_Fixture");
    // No frame runs between loading and the first step, so the pilot meets the HUD before its
    // first update.
    engine::scenes(world).apply_pending();
    engine::scenes(world).apply_pending();
    bool finished = false;
    content::Result_Pilot pilot;
    EXPECT_FALSE(pilot.step(world, {}, finished)) << "before the HUD has hidden its panels";
    frames(1);
    EXPECT_FALSE(pilot.step(world, {}, finished));
    EXPECT_FALSE(finished);
}

TEST_F(AutoplayResult, PrintsTheTimeUpPanelAndTheStandings) {
    teams = {{"Player", 20}, {"Kim", 30}, {"Lee", 20}};
    start_match();
    time_up();
    // Player and Lee both have 20, and the player's team is listed first, hence place 2 behind
    // Kim.
    EXPECT_EQ(play_out({}),
              "arena: HUD_Fixture\n"
              "result: time up\n"
              "place: 2\n"
              "Top Score : 20\n"
              "Your Score : 20\n"
              "standings:\n"
              "1)  30 # Kim\n"
              "2)  20 # Player\n"
              "3)  20 # Lee\n");
}

TEST_F(AutoplayResult, WithBonusWatchesTheVideoAndPrintsTheBonus) {
    teams = {{"Player", 40}, {"Kim", 10}};
    start_match();
    GAME_MENU::GAMER_OVER = true;
    frames(1);
    content::ContentOptions options;
    options.bonus = true;
    EXPECT_EQ(play_out(options),
              "arena: HUD_Fixture\n"
              "result: game over\n"
              "Top Score : 40\n"
              "Your Score : 40\n"
              "bonus: 40\n"
              "standings:\n"
              "1)  40 # Player\n"
              "2)  10 # Kim\n");
    // The match score of 40 is credited by the result and again by the video. The pilot must
    // therefore wait for the reward before it finishes.
    EXPECT_EQ(GAME_SUPER::Total_Score, 80);
    EXPECT_EQ(file_value("/Total_Score.dat"), 80);
}

}  // namespace
}  // namespace hud_test
