// The bots' evasion sensor in a real arena: what entering its volume re-targets the bot.
#include "match/COM_1.h"
#include "match_scene.h"

namespace match_test {
namespace {

using engine::Object;
using engine::Vec3;

class Sensor : public ArenaMatch {
protected:
    void SetUp() override { start(); }

    // The bot stands still with no target, so any re-target shows as a target appearing.
    static void arm(Player& bot) {
        hold(bot);
        bot.taget_pos = {};
    }
    static Vec3 sensor_point(Player& bot) { return bot.object().child("COM_1")->transform().position(); }
    static const std::string& sensor_name(Player& bot) { return bot.object().child("COM_1")->get<COM_1>()->Player_name; }

    void expect_retargeted(Player& bot, bool yes) {
        EXPECT_EQ(bool(bot.taget_pos), yes);
        if (!yes || !bot.taget_pos) return;
        const auto dest = bot.object().get<engine::NavAgent>()->destination();
        ASSERT_TRUE(dest);
        EXPECT_LT(flat_distance(*dest, bot.taget_pos->transform().position()), 0.05f);
    }
};

// What enters the sensor: an instance of `tpl`, renamed and retagged as asked.
struct Entrant {
    const char* what;
    const char* tpl;
    enum Name { keep, other_team, own_team, sensor, expired } name;
    const char* tag;   // null: the template's own
    bool retargets;
};

TEST_F(Sensor, ThreatRules) {
    const Entrant cases[] = {
        {"a pickup", "ITEMS/Plus_Item", Entrant::keep, nullptr, false},
        {"a pickup tagged tail", "ITEMS/Plus_Item", Entrant::keep, "tail", false},
        {"another team's live segment", "Player/Tail", Entrant::other_team, nullptr, true},
        {"its own team's live segment", "Player/Tail", Entrant::own_team, nullptr, true},
        {"a segment bearing the sensor's name", "Player/Tail", Entrant::sensor, nullptr, false},
        {"an expired segment", "Player/Tail", Entrant::expired, nullptr, true},
        {"something untagged named ALL_DIE", "Player/Tail", Entrant::expired, "", true},
        {"something untagged bearing a team name", "Player/Tail", Entrant::other_team, "", false},
        {"another runner's body", "Player/MAIN_Player", Entrant::keep, nullptr, false},
    };
    std::vector<Player*> b = bots();
    ASSERT_GE(b.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        Player& bot = *b[i];
        Player& other = *b[(i + 1) % b.size()];
        arm(bot);
        step();
        const Entrant& c = cases[i];
        // On the ground in the middle of the sensor's volume.
        const Vec3 at = sensor_point(bot) - Vec3(0.f, 0.5f, 0.f);
        Object& thing = *world().instantiate(world().resources().load(c.tpl), at, engine::identity_rotation());
        switch (c.name) {
            case Entrant::keep: break;
            case Entrant::other_team: thing.name = other.Player_name; break;
            case Entrant::own_team: thing.name = bot.Player_name; break;
            case Entrant::sensor: thing.name = sensor_name(bot); break;
            case Entrant::expired: thing.name = "ALL_DIE"; break;
        }
        if (c.tag) thing.tag = c.tag;
        EXPECT_GT(flat_distance(thing.transform().position(), bot.transform().position()), 1.5f) << "clear of the body";
        step(3);
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(bot.is_Player);
        expect_retargeted(bot, c.retargets);
    }
}

// The rule runs when something comes in, not while it stays: a segment that expires inside the
// volume does nothing; one that comes in again re-targets again.
TEST_F(Sensor, OnlyWhatEntersCounts) {
    Player& bot = *bots()[0];
    arm(bot);
    step();
    Object& seg = place_segment(sensor_point(bot), sensor_name(bot));
    step(3);
    seg.name = "ALL_DIE";
    step(3);
    expect_retargeted(bot, false);

    seg.transform().set_position(sensor_point(bot) + Vec3(0.f, 20.f, 0.f));
    step(3);
    seg.transform().set_position(sensor_point(bot));
    step(3);
    expect_retargeted(bot, true);
    bot.taget_pos = {};
    seg.transform().set_position(sensor_point(bot) + Vec3(0.f, 20.f, 0.f));
    step(3);
    seg.transform().set_position(sensor_point(bot));
    step(3);
    expect_retargeted(bot, true);
}

}  // namespace
}  // namespace match_test
