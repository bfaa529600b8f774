// The live leaderboard: five rows that follow the registry every frame.
#include <gtest/gtest.h>

#include <functional>

#include "hud/SCORE_Panel.h"
#include "hud_fixture.h"

namespace hud_test {
namespace {

using content::hud_names::kScorePanel;

// Drives the leaderboard through the real HUD scene and reads back what its rows show. A test that
// needs its own teams assigns them before start_match, because loading the arena copies them into
// the registry. Later changes go straight to the registry, and frames(1) gives the panel a step to
// pick them up before the rows are read. The helpers walk the panel's children in order, so index
// 0 is first place, and a row without a team reads as an empty string.
class Board : public HudMatch {
protected:
    std::vector<engine::Object*> rows() {
        std::vector<engine::Object*> out;
        for (engine::Object* c : object(kScorePanel)->children()) out.push_back(c);
        return out;
    }
    std::vector<std::string> row_texts() {
        std::vector<std::string> out;
        for (engine::Object* r : rows()) out.push_back(r->get_in_children<engine::Text>()->text);
        return out;
    }
    engine::Color swatch(int r) { return rows()[size_t(r)]->get_in_children<engine::Image>()->color; }
};

TEST_F(Board, MakesFiveRowsFiftyUnitsApartUnderThePanel) {
    start_match();
    const std::vector<engine::Object*> r = rows();
    ASSERT_EQ(r.size(), 5u);
    const engine::Vec3 panel = object(kScorePanel)->transform().position();
    for (int i = 0; i < 5; ++i) {
        const engine::Vec3 p = r[size_t(i)]->transform().position();
        EXPECT_FLOAT_EQ(p.x, panel.x);
        // Rows go downwards from the panel's own position: row 0 sits on it and row 4 lies 200
        // units below.
        EXPECT_FLOAT_EQ(p.y, panel.y - 50.f * float(i));
        EXPECT_EQ(r[size_t(i)]->scene()->name(), "GAME_MENU") << "the rows go with the HUD";
    }
}

TEST_F(Board, FewerThanFiveTeamsFillOnlyTheFirstRows) {
    teams = {{"Player", 30, {1.f, 0.f, 0.f, 1.f}}, {"Gem젬", 40, {0.f, 1.f, 0.f, 1.f}}, {"Abel", 0, {0.f, 0.f, 1.f, 1.f}}};
    start_match();
    EXPECT_EQ(row_texts(), (std::vector<std::string>{"1)  40 # Gem젬", "2)  30 # Player", "3)  0 # Abel", "", ""}));
    EXPECT_EQ(swatch(0), (engine::Color{0.f, 1.f, 0.f, 1.f}));
    EXPECT_EQ(swatch(1), (engine::Color{1.f, 0.f, 0.f, 1.f}));
    // No team here is white, so a white swatch can only come from a row that was never filled.
    EXPECT_EQ(swatch(3), (engine::Color{1.f, 1.f, 1.f, 1.f})) << "untouched rows keep the template";
}

TEST_F(Board, MoreThanFiveTeamsShowTheBestFiveTiesInRegistrationOrder) {
    teams = {{"Player", 10}, {"A", 50}, {"B", 10}, {"C", 20}, {"D", 10}, {"E", 20}, {"F", 0}, {"G", 60}};
    start_match();
    // Player, B and D tie at 10 for the one place left, and Player takes it because it was
    // registered first.
    EXPECT_EQ(row_texts(),
              (std::vector<std::string>{"1)  60 # G", "2)  50 # A", "3)  20 # C", "4)  20 # E", "5)  10 # Player"}));
    set_score("B", 70);
    set_score("E", 0);
    frames(1);
    EXPECT_EQ(row_texts(),
              (std::vector<std::string>{"1)  70 # B", "2)  60 # G", "3)  50 # A", "4)  20 # C", "5)  10 # Player"}));
    set_score("D", 30);
    frames(1);
    // D's 30 goes in above C's 20, which pushes Player's 10 down to sixth.
    EXPECT_EQ(row_texts()[4], "5)  20 # C") << "the human team below fifth place has no row";
}

// The rows follow every kind of change to the registry on the next frame, and only those.
TEST_F(Board, EveryChangeOfTeamsScoresNamesOrColoursShowsOnTheNextFrame) {
    struct Case {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> texts;
        engine::Color first_swatch;
    };
    const engine::Color red{1.f, 0.f, 0.f, 1.f}, blue{0.f, 0.f, 1.f, 1.f}, green{0.f, 1.f, 0.f, 1.f};
    // Swaps in a new material object, unlike the in-place case below, which edits the colour of
    // the material the team already has.
    auto recolour = [](const std::string& team, engine::Color c) {
        auto mat = std::make_shared<engine::Material>();
        mat->color = c;
        GAME_SUPER::Set_MAT(team, mat);
    };
    // The cases run in order on one registry, so each starts from what the one before left: Bot
    // goes 20, 40, then back to 30, and Cy stays on the board until the refill. Reordering them
    // breaks the expected texts.
    const Case cases[] = {
        {"nothing", [] {}, {"1)  30 # Player", "2)  20 # Bot", "", "", ""}, red},
        {"a score", [this] { set_score("Bot", 40); }, {"1)  40 # Bot", "2)  30 # Player", "", "", ""}, blue},
        {"a tie keeps registration order", [this] { set_score("Bot", 30); },
         {"1)  30 # Player", "2)  30 # Bot", "", "", ""}, red},
        {"a new team", [] { GAME_SUPER::ADD_Info("Cy"); }, {"1)  30 # Player", "2)  30 # Bot", "3)  0 # Cy", "", ""}, red},
        {"a colour changed in place", [&] { GAME_SUPER::Get_List().find("Player")->Player_Mat->color = green; },
         {"1)  30 # Player", "2)  30 # Bot", "3)  0 # Cy", "", ""}, green},
        {"a new material", [&] { recolour("Player", blue); }, {"1)  30 # Player", "2)  30 # Bot", "3)  0 # Cy", "", ""},
         blue},
        {"a renamed record", [] { GAME_SUPER::Get_List().find("Bot")->Player_Name = "Bo"; },
         {"1)  30 # Player", "2)  30 # Bo", "3)  0 # Cy", "", ""}, blue},
        {"the registry refilled", [&] {
             // Every old team goes, and Eve is given red because the top swatch was blue until
             // now, so a stale colour would show. Dee and Fay tie at 0 and keep registration
             // order.
             GAME_SUPER::Clear_Info();
             for (const char* t : {"Dee", "Eve", "Fay"}) GAME_SUPER::ADD_Info(t);
             GAME_SUPER::Get_List().find("Eve")->Player_Score = 10;
             recolour("Eve", red);
         },
         {"1)  10 # Eve", "2)  0 # Dee", "3)  0 # Fay", "", ""}, red},
    };
    teams = {{"Player", 30, red}, {"Bot", 20, blue}};
    start_match();
    for (const Case& c : cases) {
        c.change();
        frames(1);
        EXPECT_EQ(row_texts(), c.texts) << c.name;
        EXPECT_EQ(swatch(0), c.first_swatch) << c.name;
    }
}

TEST_F(Board, KeepsTheFinalStandingsOnceTheRegistryIsCleared) {
    teams = {{"Player", 30, {1.f, 0.f, 0.f, 1.f}}, {"Bot", 20, {0.f, 0.f, 1.f, 1.f}}};
    start_match();
    hud().Game_END();
    // Game_END has emptied the registry by now, so these frames would blank the rows if the panel
    // redrew from an empty list.
    frames(2);
    EXPECT_TRUE(GAME_SUPER::Get_List().empty());
    EXPECT_EQ(row_texts(), (std::vector<std::string>{"1)  30 # Player", "2)  20 # Bot", "", "", ""}));
    EXPECT_EQ(swatch(1), (engine::Color{0.f, 0.f, 1.f, 1.f}));
    // The panel still points at the same registry object, which was emptied in place.
    EXPECT_EQ(SCORE_Panel::get_Player_List, &GAME_SUPER::Get_List());
}

}  // namespace
}  // namespace hud_test
