// The game's sound cues in a real match, headless, with a mixer and no sound card: the moments
// of the match and the UI's clicks ask for their sounds, and nothing else changes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "content/sound_cues.h"
#include "engine/audio/mixer.h"
#include "engine/ui/ui_system.h"
#include "match/match_events.h"
#include "match/match_scene.h"

namespace {

using namespace content::sound_names;

int asked(const engine::audio::Mixer& m, const char* name) { return m.state()["sounds"][name]["asked"]; }

class SoundCuesMatch : public match_test::ArenaMatch {
protected:
    engine::audio::Mixer mixer;
};

TEST_F(SoundCuesMatch, TrailBlastsPickupsAndDeathsAskForTheirSounds) {
    content::SoundCues cues(mixer);
    int bot_hits = 0, human_hits = 0;
    match_events::runner_hit.subscribe(this, [&](const match_events::Runner_Moment& m) {
        ++(m.human_leader ? human_hits : bot_hits);
    });
    start();
    // Every first segment expires 3 s after its drop; nothing has blasted before that.
    run_for(2.9f);
    cues.follow(world());
    EXPECT_EQ(asked(mixer, kBlast), 0);
    run_for(0.5f);
    EXPECT_GE(asked(mixer, kBlast), 12);

    // The human runs into a bot's live segment: a hit, then the human's death and the game over.
    hold(human());
    place_segment_on(human(), bots().front()->Player_name);
    run_for(0.5f);
    match_events::runner_hit.unsubscribe(this);
    EXPECT_EQ(human_hits, 1);
    EXPECT_EQ(asked(mixer, kHumanDeath), 1);
    EXPECT_EQ(asked(mixer, kRunnerDeath), bot_hits) << "the human's hit is heard as its death, not twice";
    EXPECT_EQ(asked(mixer, kGameOver), 1);
}

TEST_F(SoundCuesMatch, WithoutCuesTheMatchPlaysExactlyAsBefore) {
    // The same seed with and without a listener: the same scores, names and positions.
    start();
    run_for(6.f);
    const std::vector<int> scores = all_scores();
    const engine::Vec3 at = human().transform().position();
    {
        content::SoundCues cues(mixer);
        start();
        run_for(6.f);
        EXPECT_EQ(all_scores(), scores);
        EXPECT_EQ(human().transform().position(), at);
    }
    EXPECT_GT(asked(mixer, kBlast), 0);
}

TEST(SoundCues, TheClockTicksInItsLastTenSeconds) {
    engine::audio::Mixer mixer;
    content::SoundCues cues(mixer);
    int expected = 0;
    for (int left = 120; left >= 1; --left) {
        match_events::clock_step.raise(left);
        expected += left <= content::SoundCues::kTickSeconds;
        ASSERT_EQ(asked(mixer, kTick), expected) << left;
    }
    EXPECT_EQ(expected, 10);
    match_events::result_shown.raise(match_events::Result::Time_Up);
    EXPECT_EQ(asked(mixer, kTimeUp), 1);
}

TEST(SoundCues, EveryButtonClickClicksAndTheCuesLeaveWithTheirOwner) {
    engine::audio::Mixer mixer;
    engine::World world;
    engine::Object& o = world.create_object("B");
    {
        content::SoundCues cues(mixer);
        engine::button_clicks().raise(o);
        EXPECT_EQ(asked(mixer, kButton), 1);
    }
    engine::button_clicks().raise(o);
    match_events::clock_step.raise(3);
    EXPECT_EQ(asked(mixer, kButton), 1);
    EXPECT_EQ(asked(mixer, kTick), 0);
}

TEST(SoundCues, FarMomentsAreQuieter) {
    const struct {
        float distance;
        float lo, hi;
    } cases[] = {{0.f, 1.f, 1.f}, {6.f, 1.f, 1.f}, {25.f, 0.4f, 0.7f}, {45.f, 0.12f, 0.12f}, {500.f, 0.12f, 0.12f}};
    float last = 2.f;
    for (const auto& c : cases) {
        const float g = content::SoundCues::gain_at_distance(c.distance);
        EXPECT_GE(g, c.lo - 1e-6f) << c.distance;
        EXPECT_LE(g, c.hi + 1e-6f) << c.distance;
        EXPECT_LE(g, last);
        last = g;
    }
}

}  // namespace
