// The match moments that effects and sound listen to: each raised once, at the rule's own moment,
// with the runner's team, colour and place.
#include "engine/core/renderer.h"
#include "match/Player_Control.h"
#include "match/Tail_Cube.h"
#include "match/match_events.h"
#include "match_scene.h"

namespace match_test {
namespace {

using match_events::Runner_Moment;
using match_events::Segment_Moment;

class MatchEvents : public ArenaMatch {
protected:
    void SetUp() override {
        start();
        match_events::pickup_taken.subscribe(this, [this](const Runner_Moment& m) { taken.push_back(m); });
        match_events::runner_hit.subscribe(this, [this](const Runner_Moment& m) { hits.push_back(m); });
        match_events::human_lost.subscribe(this, [this](const Runner_Moment& m) { lost.push_back(m); });
        match_events::segment_blast.subscribe(this, [this](const Segment_Moment& m) { blasts.push_back(m); });
        match_events::clock_step.subscribe(this, [this](int32_t s) { clock.push_back(s); });
        match_events::result_shown.subscribe(this, [this](match_events::Result r) { results.push_back(r); });
    }
    void TearDown() override {
        match_events::pickup_taken.unsubscribe(this);
        match_events::runner_hit.unsubscribe(this);
        match_events::human_lost.unsubscribe(this);
        match_events::segment_blast.unsubscribe(this);
        match_events::clock_step.unsubscribe(this);
        match_events::result_shown.unsubscribe(this);
        ArenaMatch::TearDown();
    }

    static void expect_runner(const Runner_Moment& m, const Player& p, engine::Vec3 at) {
        EXPECT_EQ(m.team, p.Player_name);
        EXPECT_EQ(m.color, p.team_mat->color);
        EXPECT_EQ(m.position, at);
        EXPECT_EQ(m.human_leader, p.ORG_PLAYER);
        EXPECT_EQ(m.human_team, p.supervisor);
    }

    std::vector<Runner_Moment> taken, hits, lost;
    std::vector<Segment_Moment> blasts;
    std::vector<int32_t> clock;
    std::vector<match_events::Result> results;
};

TEST_F(MatchEvents, PickupHitExpiryDeathClockAndResultEachRaisedOnceAtTheirMoment) {
    // A pickup put on the human leader.
    Player& h = human();
    Plus_Item& item = *pickups().front();
    item.transform().set_position(h.transform().position());
    for (int i = 0; i < 4 && taken.empty(); ++i) step();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_TRUE(taken[0].human_leader);
    EXPECT_TRUE(taken[0].human_team);
    EXPECT_EQ(taken[0].team, h.Player_name);
    EXPECT_EQ(taken[0].color, h.team_mat->color);

    // A bot on another team's segment: one hit, no loss of the human.
    Player& bot = *leaders[2];
    hold(bot);
    place_segment_on(bot, leaders[3]->Player_name);
    for (int i = 0; i < 4 && hits.empty(); ++i) step();
    ASSERT_EQ(hits.size(), 1u);
    expect_runner(hits[0], bot, bot.transform().position());
    step(kFramesPerDrop + 2);
    EXPECT_TRUE(lost.empty());

    // A segment of the bot's colour expiring away from everyone: one blast where it stood.
    const engine::Vec3 far{0.f, 40.f, 0.f};
    engine::Object& seg = place_segment(far, leaders[4]->Player_name);
    seg.get_in_children<engine::MeshRenderer>()->shared_material = leaders[4]->team_mat;
    seg.get<Tail_Cube>()->start_Boom(0.2f);
    ASSERT_TRUE(blasts.empty()) << "nothing expires this early in a match";
    run_for(0.25f);
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts[0].position, far);
    EXPECT_EQ(blasts[0].color, leaders[4]->team_mat->color);

    // The clock's first two seconds.
    h.object().get<Player_Control>()->Let_go = false;  // stands while the clock runs, away from pickups
    while (clock.size() < 2 && frames_since_setup() < 180) step();
    ASSERT_EQ(clock.size(), 2u);
    EXPECT_EQ(clock[0], 120);
    for (size_t i = 1; i < clock.size(); ++i) EXPECT_EQ(clock[i], clock[i - 1] - 1);

    // The human on a rival segment: a hit at once, the loss 0.2 s later, then the game-over result.
    place_segment_on(h, leaders[5]->Player_name);
    for (int i = 0; i < 4 && hits.size() < 2; ++i) step();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_TRUE(hits[1].human_leader);
    EXPECT_TRUE(lost.empty());
    while (lost.empty() && frames_since_setup() < 600) step();
    ASSERT_EQ(lost.size(), 1u);
    expect_runner(lost[0], h, h.transform().position());
    EXPECT_TRUE(results.empty()) << "the HUD turns the loss into a result on its next frame";
    step(2);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], match_events::Result::Game_Over);
    EXPECT_EQ(lost.size(), 1u);
}

}  // namespace
}  // namespace match_test
