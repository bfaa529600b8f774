// Trails in a real arena: when segments are dropped, how they live, expire and go, and how the
// runners stop when the match is over.
#include <map>
#include <set>

#include "engine/core/renderer.h"
#include "match/Tail_Cube.h"
#include "match_scene.h"

namespace match_test {
namespace {

using engine::Object;
using engine::ObjectRef;

class Trail : public ArenaMatch {
protected:
    void SetUp() override { start(); }

    std::set<uint64_t> segment_serials() {
        std::set<uint64_t> out;
        for (Object* o : world().find_with_tag("tail")) out.insert(o->serial());
        return out;
    }
    std::vector<Object*> blasts_at(engine::Vec3 at) {
        std::vector<Object*> out;
        for (Object* o : named("boom"))
            if (o->transform().position() == at) out.push_back(o);
        return out;
    }
};

TEST_F(Trail, FirstSegmentComesPointTwoSecondsAfterTheCreationStepThenOneEveryPointTwo) {
    for (int frame = 1; frame <= 5 * kFramesPerDrop; ++frame) {
        step();
        std::map<std::string, int> team_size;
        for (Player* p : runners()) ++team_size[p->Player_name];
        for (Player* p : leaders) {
            if (team_size[p->Player_name] > 1) continue;  // a follower came in: its segments bear the name too
            const auto segs = segments_named(p->Player_name);
            ASSERT_EQ(segs.size(), size_t(frame / kFramesPerDrop)) << p->Player_name << " at frame " << frame;
            if (frame % kFramesPerDrop != 0) continue;
            // The newest segment lies at the drop point and wears the team's material and life.
            const Object& s = *segs.back();
            EXPECT_EQ(s.transform().position(), p->PO->transform().position());
            EXPECT_EQ(s.get_in_children<engine::MeshRenderer>()->shared_material, p->team_mat);
            EXPECT_EQ(s.get<Tail_Cube>()->cool, p->cool_Time);
        }
    }
}

// A segment stays live under its team's name for the dropper's cool_Time, then turns "ALL_DIE"
// with a "boom" blast where it lies, and is gone 0.1 s after that.
TEST_F(Trail, SegmentLivesCoolSecondsThenBlastsAndGoes) {
    struct Case {
        float cool;
        int expire_frame;   // frames after the drop
        int removal_frame;
    };
    const Case cases[] = {{3.f, 180, 186}, {4.5f, 270, 276}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cool);
        start();
        Player& bot = *leaders[1];
        bot.cool_Time = c.cool;
        step(kFramesPerDrop);
        const auto dropped = segments_named(bot.Player_name);
        ASSERT_EQ(dropped.size(), 1u);
        Object& seg = *dropped.front();
        const ObjectRef ref = seg.ref();
        const engine::Vec3 at = seg.transform().position();
        bot.cool_Time = 3.f;  // later pickups change only later segments

        step(c.expire_frame - 1);
        EXPECT_EQ(seg.name, bot.Player_name);
        EXPECT_TRUE(blasts_at(at).empty());
        step();
        EXPECT_EQ(seg.name, "ALL_DIE");
        const auto blasts = blasts_at(at);
        ASSERT_EQ(blasts.size(), 1u);
        EXPECT_EQ(blasts[0]->transform().local_scale(), engine::Vec3(1.f));

        step(c.removal_frame - c.expire_frame - 1);
        EXPECT_TRUE(ref);
        step();
        EXPECT_FALSE(ref);
        step(30 - (c.removal_frame - c.expire_frame));
        EXPECT_TRUE(blasts_at(at).empty()) << "a blast goes half a second after it came";
    }
}

// The first frame with Play_YN false stops every runner and takes it out of play; each drops the
// one segment it was waiting for and nothing after it.
TEST_F(Trail, EndOfMatchStopsEveryRunnerAfterOneLastSegment) {
    step(5 * kFramesPerDrop + 6);  // half-way through a wait
    std::map<std::string, int> in_play;
    for (Player* p : runners())
        if (p->is_Player && p->object().active_self()) ++in_play[p->Player_name];
    ASSERT_GE(in_play.size(), 10u);
    const std::set<uint64_t> before = segment_serials();

    GAME_SUPER::Play_YN = false;
    step();
    std::map<Player*, engine::Vec3> where;
    for (Player* p : runners()) {
        if (!p->object().active_self()) continue;
        EXPECT_FALSE(p->is_Player) << p->Player_name;
        EXPECT_TRUE(p->object().get<engine::NavAgent>()->is_stopped()) << p->Player_name;
        where[p] = p->transform().position();
    }

    ASSERT_GE(where.size(), 10u);
    step(4 * kFramesPerDrop);
    std::map<std::string, int> late;
    for (Object* o : world().find_with_tag("tail"))
        if (!before.count(o->serial())) ++late[o->name];
    for (const auto& [team, count] : in_play) EXPECT_EQ(late[team], count) << team;
    for (const auto& [p, at] : where) {
        if (p->ORG_PLAYER) continue;  // the human's feet are the steering's, stopped by the clock
        EXPECT_LT(flat_distance(p->transform().position(), at), 1e-4f) << p->Player_name;
    }
}

}  // namespace
}  // namespace match_test
