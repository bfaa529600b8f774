// The texts of the clock and the board, and the score order they are built from.
#include <gtest/gtest.h>

#include "hud/standings.h"
#include "match/GAME_SUPER.h"

namespace {

// Pins down the exact texts of the clock and the board rows, and the order in which teams are
// ranked. The text functions are called with plain values, while the ranking test fills the global
// registry itself and needs no scene or HUD.
TEST(ClockText, MinutesThenTwoDigitSeconds) {
    const std::pair<int32_t, const char*> cases[] = {
        {120, "Time 2 : 00"}, {119, "Time 1 : 59"}, {61, "Time 1 : 01"}, {60, "Time 1 : 00"},
        {59, "Time 0 : 59"},  {10, "Time 0 : 10"},  {9, "Time 0 : 09"},  {1, "Time 0 : 01"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(clock_text(seconds), text) << seconds;
}

TEST(BoardRowText, PlaceScoreAndName) {
    EXPECT_EQ(board_row_text(1, 30, "Player"), "1)  30 # Player");
    EXPECT_EQ(board_row_text(5, 0, ""), "5)  0 # ");
    EXPECT_EQ(board_row_text(2, 1230, "Gem젬"), "2)  1230 # Gem젬");
}

TEST(ScoreOrder, HighestFirstTiesInRegistrationOrderAndACopyThatSurvivesClearing) {
    GAME_SUPER::Class_Init();
    const std::pair<const char*, int> teams[] = {{"Player", 10}, {"A", 20}, {"B", 10}, {"C", 30}, {"D", 20}, {"E", 10}};
    for (const auto& [name, score] : teams) {
        GAME_SUPER::ADD_Info(name);
        // Each Plus_Score call is worth 10 points, so C reaches 30 in three calls.
        for (int i = 0; i < score / 10; ++i) GAME_SUPER::Plus_Score(name);
    }
    const auto ordered = score_order(GAME_SUPER::Get_List());
    // Clearing before the entries are read proves that the ordered list keeps them alive by
    // itself.
    GAME_SUPER::Clear_Info();
    std::vector<std::string> names;
    for (const auto& e : ordered) names.push_back(e->Player_Name + ":" + std::to_string(e->Player_Score));
    EXPECT_EQ(names, (std::vector<std::string>{"C:30", "A:20", "D:20", "Player:10", "B:10", "E:10"}));
    EXPECT_TRUE(GAME_SUPER::Get_List().empty());
}

}  // namespace
