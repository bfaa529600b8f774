// Contacts in a real arena: what kills a runner and who scores, pickups and followers, and what
// becomes of the dead.
#include <algorithm>

#include "match/COM_1.h"
#include "match/Player_Control.h"
#include "match/Tail_Cube.h"
#include "match_scene.h"

namespace match_test {
namespace {

using engine::Object;
using engine::Vec3;

const Vec3 kParking{-9999.f, 0.f, 0.f};

class Contact : public ArenaMatch {
protected:
    void SetUp() override { start(); }

    // Steps until `p` is out of play (at most `limit` frames); true when it is.
    bool step_until_hit(Player& p, int limit = 4) {
        for (int i = 0; i < limit && p.is_Player; ++i) step();
        return !p.is_Player;
    }

    // Puts the pickup on the runner and steps until it has moved on; returns the runners made.
    std::vector<Player*> collect(Player& p) {
        Plus_Item& item = *pickups().front();
        const size_t before = runners().size();
        const int cursor = GAME_SUPER::nav_cursor();
        item.transform().set_position(p.transform().position());
        for (int i = 0; i < 4 && GAME_SUPER::nav_cursor() == cursor; ++i) step();
        EXPECT_NE(GAME_SUPER::nav_cursor(), cursor) << "the pickup was not taken";
        // It went on to the point the shared cursor handed out.
        EXPECT_EQ(item.transform().position(), GAME_SUPER::nav_points()[size_t(GAME_SUPER::nav_cursor())]->transform().position());
        const auto all = runners();
        return {all.begin() + long(before), all.end()};
    }
};

// A runner sitting on a segment of its own team is safe for as long as the segment is live; the
// moment the segment expires it is deadly, and nobody scores for it.
TEST_F(Contact, OwnLiveSegmentIsHarmlessOwnExpiredSegmentKillsForNobody) {
    Player& bot = *leaders[1];
    hold(bot);
    Object& seg = place_segment_on(bot, bot.Player_name);
    seg.get<Tail_Cube>()->start_Boom(0.5f);
    step(29);
    EXPECT_TRUE(bot.is_Player);
    EXPECT_EQ(seg.name, bot.Player_name);
    ASSERT_TRUE(step_until_hit(bot, 3));
    EXPECT_EQ(seg.name, "ALL_DIE");
    step(20);
    for (int score : all_scores()) EXPECT_EQ(score, 0);
}

TEST_F(Contact, AnotherTeamsLiveSegmentKillsAndThatTeamScoresExactlyTen) {
    Player& bot = *leaders[2];
    Player& other = *leaders[3];
    hold(bot);
    step(kFramesPerDrop + 6);  // a trail of one segment and a drop pending
    ASSERT_EQ(segments_named(bot.Player_name).size(), 1u);
    place_segment_on(bot, other.Player_name);
    ASSERT_TRUE(step_until_hit(bot));
    const uint64_t contact = world().time().frame;
    EXPECT_TRUE(bot.object().get<engine::NavAgent>()->is_stopped());
    EXPECT_EQ(score_of(other.Player_name), 10);
    EXPECT_EQ(score_of(bot.Player_name), 0);

    // Still touching it for the next 0.2 s: no more points, and the pending segment is dropped.
    while (world().time().frame < contact + kFramesPerDrop - 1) step();
    EXPECT_TRUE(bot.object().active_self());
    EXPECT_NE(bot.transform().position(), kParking);
    EXPECT_EQ(segments_named(bot.Player_name).size(), 2u);
    const Vec3 hit_at = bot.transform().position();
    step();
    EXPECT_EQ(bot.transform().position(), kParking);
    EXPECT_FALSE(bot.object().active_self());
    EXPECT_EQ(GAME_SUPER::Get_List().find(bot.Player_name)->Idol_cnt, -1);
    const auto death_blasts = named("DIE_BOOM");
    EXPECT_TRUE(std::any_of(death_blasts.begin(), death_blasts.end(), [&](Object* b) {
        return b->transform().position() == hit_at && b->transform().local_scale() == Vec3(1.5f);
    }));

    step(60);
    EXPECT_EQ(score_of(other.Player_name), 10);
    EXPECT_EQ(segments_named(bot.Player_name).size(), 2u) << "its segments live on, no new ones";
    std::vector<int> scores = all_scores();
    EXPECT_EQ(std::count(scores.begin(), scores.end(), 0), long(scores.size()) - 1);
}

TEST_F(Contact, TwoRunnersOnEachOthersSegmentsInOneStepBothDieBothTeamsScore) {
    Player& a = *leaders[4];
    Player& b = *leaders[5];
    hold(a);
    hold(b);
    place_segment_on(a, b.Player_name);
    place_segment_on(b, a.Player_name);
    for (int i = 0; i < 4 && a.is_Player && b.is_Player; ++i) step();
    EXPECT_FALSE(a.is_Player);
    EXPECT_FALSE(b.is_Player);
    EXPECT_EQ(score_of(a.Player_name), 10);
    EXPECT_EQ(score_of(b.Player_name), 10);
}

TEST_F(Contact, HumanStaysWhereHitAndTheGameIsOverPointTwoSecondsAfterContact) {
    Player& h = human();
    auto& control = *h.object().get<Player_Control>();
    place_segment_on(h, leaders[6]->Player_name);
    ASSERT_TRUE(step_until_hit(h));
    const uint64_t contact = world().time().frame;
    const Vec3 hit_at = h.transform().position();
    EXPECT_EQ(score_of(leaders[6]->Player_name), 10);
    while (world().time().frame < contact + kFramesPerDrop - 1) {
        step();
        EXPECT_FALSE(GAME_MENU::GAMER_OVER);
    }
    step();
    EXPECT_TRUE(GAME_MENU::GAMER_OVER);
    EXPECT_FALSE(control.Let_go);
    EXPECT_EQ(GAME_SUPER::Get_List().find(h.Player_name)->Idol_cnt, -1);
    EXPECT_TRUE(h.object().active_self());
    // It ran on for the 0.2 s of the death wait, no further.
    const Vec3 stopped_at = h.transform().position();
    EXPECT_LE(flat_distance(stopped_at, hit_at), Player_Control::kSpeed * 0.2f + 0.01f);
    step(60);
    EXPECT_EQ(h.transform().position(), stopped_at);
}

TEST_F(Contact, EachPickupLengthensTheTrailUpToFiveSeconds) {
    Player& h = human();
    const float expected[] = {4.f, 5.f, 5.f};
    for (float cool : expected) {
        collect(h);
        EXPECT_EQ(h.cool_Time, cool);
    }
    h.Plus_cool();
    h.Plus_cool();
    EXPECT_EQ(h.cool_Time, 7.f);
    collect(h);
    EXPECT_EQ(h.cool_Time, 5.f);
}

// Who recruits a follower on a pickup: the human leader always, the human's followers never, bot
// runners while their team's balance is below 10.
TEST_F(Contact, RecruitingFollowsTheTeamAndItsBalance) {
    struct Case {
        const char* who;
        int balance;       // team balance before the pickup
        bool recruits;
    };
    const Case cases[] = {
        {"human leader", 25, true},
        {"human follower", 26, false},
        {"bot leader", 9, true},
        {"bot leader", 10, false},
        {"bot follower", 9, true},
    };
    Player& h = human();
    Player& bot = *leaders[7];
    hold(bot);
    Player* human_follower = nullptr;
    Player* bot_follower = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.who) + " at " + std::to_string(c.balance));
        const std::string who = c.who;
        Player& p = who == "human leader" ? h : who == "bot leader" ? bot : who == "human follower" ? *human_follower : *bot_follower;
        Player_Info& team = *GAME_SUPER::Get_List().find(p.Player_name);
        team.Idol_cnt = c.balance;
        const auto made = collect(p);
        ASSERT_EQ(made.size(), c.recruits ? 1u : 0u);
        EXPECT_EQ(team.Idol_cnt, c.balance + (c.recruits ? 1 : 0));
        if (!c.recruits) continue;
        Player& f = *made.front();
        if (who == "human leader") human_follower = &f;
        if (who == "bot leader") bot_follower = &f;
        // Made on top of its spawner: take it aside, so later pickups reach one runner only.
        hold(f);
        f.transform().set_position(f.transform().position() + Vec3(3.f, 0.f, 0.f));
        if (p.ORG_PLAYER) p.object().get<Player_Control>()->Let_go = false;
        step(2);
        ASSERT_GT(flat_distance(f.transform().position(), p.transform().position()), 2.f);

        // A member of the spawner's team that looks like it, wanders and senses on its own.
        EXPECT_EQ(f.Player_name, p.Player_name);
        EXPECT_EQ(f.Select_Player, p.Select_Player);
        EXPECT_TRUE(f.object().child("A")->child("MAIN_Player " + std::to_string(p.Select_Player))->active_self());
        EXPECT_EQ(f.team_mat, p.team_mat);
        EXPECT_EQ(f.supervisor, p.supervisor);
        EXPECT_FALSE(f.ORG_PLAYER);
        EXPECT_EQ(f.cool_Time, 3.f) << "whatever the spawner's";
        EXPECT_FALSE(f.object().child("MainCamera")->active_self());
        EXPECT_EQ(f.object().get<Player_Control>(), nullptr);
        EXPECT_TRUE(f.taget_pos);
        const COM_1* sensor = f.object().child("COM_1")->get<COM_1>();
        ASSERT_NE(sensor, nullptr);
        EXPECT_EQ(sensor->Player_name, p.object().name);
        EXPECT_NE(sensor->Player_name, p.Player_name);
    }
    EXPECT_GT(h.cool_Time, 3.f);
}

}  // namespace
}  // namespace match_test
