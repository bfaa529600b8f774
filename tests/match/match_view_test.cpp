// The match as readers see it: every runner with its team, colour, heading and state, the pickups,
// the arena's pieces and edges, the overview camera, and each segment's life left.
#include <glm/gtc/epsilon.hpp>

#include "engine/core/renderer.h"
#include "match/Tail_Cube.h"
#include "match/match_view.h"
#include "match_scene.h"

namespace match_test {
namespace {

using engine::Object;
using engine::Vec3;
using match_view::Match_View;
using match_view::Runner;

// Loads the default arena before each test, so each one begins at the frame after setup, before
// the first drop. read() builds a new view on each call, so a view taken earlier doesn't follow
// later steps.
class MatchView : public ArenaMatch {
protected:
    void SetUp() override { start(); }

    Match_View read() {
        Match_View v;
        match_view::read_match(world(), v);
        return v;
    }
    // Matches by object address, not by team, because two leaders can draw the same name. The
    // result points into v, so v has to outlive it, and v.runners must not be empty, since front()
    // is the fallback after the failure is recorded.
    const Runner& runner_of(const Match_View& v, const Player& p) {
        for (const Runner& r : v.runners)
            if (r.object == &p.object()) return r;
        ADD_FAILURE() << "no runner for " << p.Player_name;
        return v.runners.front();
    }
};

TEST_F(MatchView, ShowsEveryRunnerPickupAndArenaPieceAsTheWorldHoldsThem) {
    step(30);   // the runners have turned and moved off their start points
    const Match_View v = read();
    // Collected again instead of using leaders, so runners created since setup are expected in the
    // view too.
    const std::vector<Player*> all = runners();
    // Fatal on mismatch, because the loop below indexes v.runners by the same i.
    ASSERT_EQ(v.runners.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        const Player& p = *all[i];
        const Runner& r = v.runners[i];
        SCOPED_TRACE(p.Player_name);
        EXPECT_EQ(r.object, &p.object()) << "in creation order";
        EXPECT_EQ(r.team, p.Player_name);
        ASSERT_TRUE(r.color);
        EXPECT_EQ(*r.color, p.team_mat->color);
        EXPECT_EQ(r.position, p.transform().position());
        // The heading is that of the child object, not of the runner's own transform.
        EXPECT_EQ(r.heading, p.object().child("A")->transform().forward());
        EXPECT_TRUE(r.alive && r.active);
        EXPECT_EQ(r.human, &p == &human());
        EXPECT_EQ(r.camera, p.m_Camera.get());
    }
    ASSERT_TRUE(v.human);
    EXPECT_EQ(v.human->object, &human().object());
    EXPECT_NE(v.human->camera, nullptr) << "the human leader's own follow camera";

    std::vector<const Object*> expected, seen;
    for (Plus_Item* item : pickups()) expected.push_back(&item->object());
    for (const auto& item : v.pickups) {
        seen.push_back(item.object);
        EXPECT_EQ(item.position, item.object->transform().position());
    }
    // Compares the order as well as the set: both lists must follow object creation.
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(seen.size(), 30u);

    // One floor, walls and obstacles; the edges hold every runner and pickup.
    ASSERT_TRUE(v.arena_extent);
    EXPECT_EQ(std::count_if(v.arena.begin(), v.arena.end(), [](const auto& a) { return a.floor; }), 1);
    EXPECT_GE(v.arena.size(), 5u);
    // The extent is two-dimensional: its min.y and max.y hold world z, so p.z is checked against
    // them. Height is ignored, and a point exactly on an edge counts as outside.
    const auto inside = [&](Vec3 p) {
        return p.x > v.arena_extent->min.x && p.x < v.arena_extent->max.x && p.z > v.arena_extent->min.y &&
               p.z < v.arena_extent->max.y;
    };
    for (const Runner& r : v.runners) EXPECT_TRUE(inside(r.position)) << r.team;
    for (const auto& item : v.pickups) EXPECT_TRUE(inside(item.position));

    const std::vector<Object*> overview = named(arena_names::kOverviewCamera);
    ASSERT_EQ(overview.size(), 1u);
    ASSERT_TRUE(v.overview);
    EXPECT_EQ(v.overview->eye, overview[0]->transform().position());
    EXPECT_EQ(v.overview->forward, overview[0]->transform().forward());
}

TEST_F(MatchView, ARunnerHitIsOutOfPlayAndAnOutBotIsParked) {
    struct Case {
        int leader;
        bool active_after;   // the human's runner stays where it fell; a bot is parked
    };
    for (const Case c : {Case{0, true}, Case{5, false}}) {
        // Builds a new world, so the death in the first case can't reach the second. It also
        // replaces leaders, which is why p is taken only afterwards.
        start();
        Player& p = *leaders[c.leader];
        SCOPED_TRACE(p.Player_name);
        hold(p);
        // The segment needs another team's name to kill: the human gets leader 1's, the bot gets
        // the human's.
        place_segment_on(p, leaders[c.leader == 0 ? 1 : 0]->Player_name);
        // Contact may take a few frames. The limit of 4 turns a missed hit into a failure at the
        // next line instead of an endless loop.
        for (int i = 0; i < 4 && p.is_Player; ++i) step();
        ASSERT_FALSE(p.is_Player);
        // Checked before the death's delay has run out: alive turns false with the hit itself,
        // while active changes only later.
        EXPECT_FALSE(runner_of(read(), p).alive);
        run_for(0.5f);   // past the death's delay
        const Match_View v = read();
        EXPECT_FALSE(runner_of(v, p).alive);
        EXPECT_EQ(runner_of(v, p).active, c.active_after);
        EXPECT_EQ(v.human.has_value(), true) << "the human leader's object stays";
        EXPECT_EQ(v.human->alive, c.leader != 0);
    }
}

TEST_F(MatchView, ASegmentCountsItsLifeDownThenIsSpentAndDeadlyToAll) {
    step(kFramesPerDrop);   // the first drop
    const std::vector<Object*> dropped = segments_named(human().Player_name);
    ASSERT_EQ(dropped.size(), 1u);
    const Object& seg = *dropped.front();
    const float cool = seg.get<Tail_Cube>()->cool;
    // With more than a second of life, the case at 60 frames still falls before expiry.
    ASSERT_GT(cool, 1.f);
    struct Case {
        int frames_after_drop;
        bool spent;
    };
    int at = 0;
    // The cases sit one frame either side of this count and leave out the expiry frame itself. A
    // life of 5 s would give 300, so frames 299 and 301.
    const int expiry = int(cool * 60);
    for (const Case c : {Case{0, false}, Case{60, false}, Case{expiry - 1, false}, Case{expiry + 1, true}}) {
        // The cases hold frames since the drop, not steps to add, so they must be in rising order.
        step(c.frames_after_drop - at);
        at = c.frames_after_drop;
        SCOPED_TRACE(at);
        const auto s = match_view::read_segment(seg, world().time().time);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->spent, c.spent);
        EXPECT_EQ(s->team, c.spent ? "" : human().Player_name);
        // The time left isn't clamped at zero: with a life of 5 s, frame 301 gives 5 - 301/60,
        // about -0.017.
        EXPECT_NEAR(s->seconds_left, double(cool) - at / 60.0, 1e-6);
        bool listed = false;
        // No frame passes between the two reads, so the times can be compared exactly.
        for (const auto& each : read().segments) listed |= each.object == &seg && each.seconds_left == s->seconds_left;
        EXPECT_TRUE(listed) << "the whole view gives the same life";
    }
    // A pickup or a runner is no segment.
    EXPECT_FALSE(match_view::read_segment(pickups().front()->object(), world().time().time));
    EXPECT_FALSE(match_view::read_segment(human().object(), world().time().time));
}

}  // namespace
}  // namespace match_test
