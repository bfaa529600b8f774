// Match setup in a real arena: leaders, teams, pickups, the human's and the bots' equipment.
#include <algorithm>
#include <regex>
#include <set>

#include "engine/core/log.h"
#include "engine/core/renderer.h"
#include "match/COM_1.h"
#include "match/Player_Control.h"
#include "match_scene.h"

namespace match_test {
namespace {

using engine::Object;
using engine::Vec3;

class MatchSetup : public ArenaMatch {
protected:
    void SetUp() override { start(); }

    // The skin children under "A" that are switched on.
    static std::vector<std::string> active_skins(const Player& p) {
        std::vector<std::string> out;
        for (const Object* c : p.object().child("A")->children())
            if (c->name.rfind("MAIN_Player ", 0) == 0 && c->active_self()) out.push_back(c->name);
        return out;
    }
};

TEST_F(MatchSetup, LeadersStandOnStartPointsInCursorOrderHumanFirst) {
    const auto& start_points = GAME_SUPER::start_points();
    ASSERT_EQ(start_points.size(), 12u);
    for (size_t i = 0; i < leaders.size(); ++i) {
        // The cursor advances before it hands out, so leader i takes point (i + 1) mod N.
        const Vec3 at = start_points[(i + 1) % start_points.size()]->transform().position();
        // The human has already run its first frame forward, the bots have barely set off.
        EXPECT_LT(flat_distance(leaders[i]->transform().position(), at), Player_Control::kSpeed * kDt + 0.01f)
            << "leader " << i;
    }
    EXPECT_TRUE(human().ORG_PLAYER);
    EXPECT_EQ(human().Player_name, "Tester");
    EXPECT_EQ(GAME_MENU::Player_Name, "Tester");
    EXPECT_TRUE(GAME_SUPER::Play_YN);
}

TEST_F(MatchSetup, RegistryHoldsOneRecordPerLeaderInCreationOrderWithDistinctColours) {
    const auto records = GAME_SUPER::Get_List().records();
    ASSERT_EQ(records.size(), 12u) << "the seed is chosen so that no two leaders share a name";
    std::set<std::string> colours;
    for (size_t i = 0; i < records.size(); ++i) {
        Player& p = *leaders[i];
        EXPECT_EQ(records[i]->Player_Name, p.Player_name) << i;
        EXPECT_EQ(records[i]->Player_Score, 0) << i;
        EXPECT_EQ(records[i]->Idol_cnt, 0) << i;
        ASSERT_TRUE(p.team_mat) << i;
        EXPECT_EQ(records[i]->Player_Mat, p.team_mat) << i;
        EXPECT_TRUE(std::regex_match(p.team_mat->name, std::regex("Color/Color_([1-9]|1[0-9]|20)"))) << p.team_mat->name;
        colours.insert(p.team_mat->name);
        // The way-marker is tinted with the team colour and hidden until a finger is down.
        auto* marker = p.m_waygo->get<engine::MeshRenderer>();
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->material().get_color("_TintColor"), p.team_mat->color) << i;
        EXPECT_FALSE(p.m_waygo->active_self()) << i;
    }
    EXPECT_EQ(colours.size(), 12u);
    EXPECT_EQ(GAME_SUPER::color_pool().size(), 8u);
}

TEST_F(MatchSetup, ThirtyPickupsOnTheNavigationPointsTheCursorHandsOut) {
    const auto& nav = GAME_SUPER::nav_points();
    ASSERT_GE(nav.size(), 30u);
    const auto items = pickups();
    ASSERT_EQ(items.size(), 30u);
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->object().tag, "plusitem");
        EXPECT_NE(items[i]->object().name.find("Plus_Item"), std::string::npos);
        EXPECT_EQ(items[i]->transform().position(), nav[(i + 1) % nav.size()]->transform().position()) << i;
    }
    EXPECT_EQ(GAME_SUPER::nav_cursor(), 30);
}

TEST_F(MatchSetup, HumanSteersAndNeverWanders) {
    Player& h = human();
    EXPECT_FALSE(h.taget_pos);
    EXPECT_EQ(h.object().child("COM_1")->get<COM_1>(), nullptr);
    EXPECT_NE(h.object().get<Player_Control>(), nullptr);
    EXPECT_TRUE(h.supervisor);
    EXPECT_EQ(active_skins(h), std::vector<std::string>{"MAIN_Player 1"});
    EXPECT_TRUE(h.object().child("MainCamera")->active_self());
    for (Player* b : bots()) EXPECT_FALSE(b->object().child("MainCamera")->active_self()) << b->Player_name;

    run_for(2.f);
    EXPECT_FALSE(h.taget_pos) << "the human never gets a target";
    EXPECT_FALSE(h.object().get<engine::NavAgent>()->destination());
}

TEST_F(MatchSetup, BotsWearASkinFromOneToFifteenAndCarryASensorNamedPlayerNumber) {
    const std::regex sensor_name("Player_(0|[1-9][0-9]{0,3})");
    for (Player* b : bots()) {
        EXPECT_FALSE(b->ORG_PLAYER);
        EXPECT_FALSE(b->supervisor);
        EXPECT_EQ(b->object().get<Player_Control>(), nullptr);
        EXPECT_GE(b->Select_Player, 1);
        EXPECT_LE(b->Select_Player, 15);
        EXPECT_EQ(active_skins(*b), std::vector<std::string>{"MAIN_Player " + std::to_string(b->Select_Player)});
        const COM_1* sensor = b->object().child("COM_1")->get<COM_1>();
        ASSERT_NE(sensor, nullptr);
        EXPECT_TRUE(std::regex_match(sensor->Player_name, sensor_name)) << sensor->Player_name;
        EXPECT_EQ(sensor->nav.size(), GAME_SUPER::nav_points().size());
    }
}

TEST_F(MatchSetup, BotsHeadForNavigationPoints) {
    const auto& nav = GAME_SUPER::nav_points();
    for (int round = 0; round < 2; ++round) {
        for (Player* b : bots()) {
            if (!b->is_Player) continue;
            ASSERT_TRUE(b->taget_pos) << b->Player_name;
            EXPECT_NE(std::find(nav.begin(), nav.end(), b->taget_pos), nav.end());
            const auto dest = b->object().get<engine::NavAgent>()->destination();
            ASSERT_TRUE(dest) << b->Player_name;
            EXPECT_LT(flat_distance(*dest, b->taget_pos->transform().position()), 0.05f) << b->Player_name;
        }
        run_for(1.5f);  // and still after the sensors and arrivals had their say
    }
}

// A bot standing still at a distance from its target: within 0.5 (exactly 0.5 included) it picks
// a new target in the same frame; beyond it keeps the old one.
TEST_F(MatchSetup, BotRepicksItsTargetOnArrivalWithinHalfAUnit) {
    struct Case {
        float distance;
        bool repicks;
    };
    const Case cases[] = {{0.3f, true}, {0.5f, true}, {0.52f, false}};
    std::vector<Player*> b = bots();
    for (size_t i = 0; i < std::size(cases); ++i) {
        Player& bot = *b[i];
        hold(bot);
        step();
        const engine::ObjectRef old = bot.taget_pos;
        ASSERT_TRUE(old);
        // Bring the target to the bot rather than the bot to the target: no sliding over the mesh.
        old->transform().set_position(bot.transform().position() + Vec3(cases[i].distance, 0.f, 0.f));
        step();
        if (cases[i].repicks && bot.taget_pos == old) step();  // drew the same point: picks again
        EXPECT_EQ(bot.taget_pos != old, cases[i].repicks) << "distance " << cases[i].distance;
        if (cases[i].repicks) {
            const auto dest = bot.object().get<engine::NavAgent>()->destination();
            ASSERT_TRUE(dest);
            EXPECT_LT(flat_distance(*dest, bot.taget_pos->transform().position()), 0.05f);
        }
    }
}

TEST_F(MatchSetup, HumanWearsTheProfileSkinEvenOneThatBotsNeverDraw) {
    log.clear();
    human_skin = 16;
    start();
    EXPECT_TRUE(log.contains("16"));
    EXPECT_EQ(human().Select_Player, 16);
    EXPECT_EQ(active_skins(human()), std::vector<std::string>{"MAIN_Player 16"});
}

}  // namespace
}  // namespace match_test
