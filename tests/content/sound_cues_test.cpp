// The game's sound cues in a real match, headless, with a mixer and no sound card: the moments
// of the match and the UI's clicks ask for their sounds, and nothing else changes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <functional>
#include <string>
#include <vector>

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
    // Every first segment expires 3 s after its drop; nothing has blasted before that. Only the
    // blasts by the human's runner are heard.
    run_for(2.9f);
    cues.follow(world());
    EXPECT_EQ(asked(mixer, kBlast), 0);
    int blasts = 0, near = 0;
    const engine::Vec3 listener = human().transform().position();
    match_events::segment_blast.subscribe(this, [&](const match_events::Segment_Moment& m) {
        ++blasts;
        near += glm::distance(m.position, listener) <= content::SoundCues::kBlastRange;
    });
    run_for(0.5f);
    match_events::segment_blast.unsubscribe(this);
    EXPECT_GE(blasts, 12);
    EXPECT_GT(near, 0);
    EXPECT_LT(near, blasts);
    EXPECT_EQ(asked(mixer, kBlast), near);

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

// The mix as the sound card gets it, a second at a time: blasts by the human's runner are a soft
// bed of a few a second, placed between the speakers; the clock's ticks rise above it, each
// louder than the last; the human's own death is the loudest of all.
TEST_F(SoundCuesMatch, TheMixPlacesTheBlastsAndPutsTicksAndTheHumansDeathOnTop) {
    content::SoundCues cues(mixer);
    start();
    cues.follow(world());
    const engine::Vec3 me = human().transform().position();
    struct Heard {
        int left = 0, right = 0;
        int peak() const { return std::max(left, right); }
    };
    const auto second = [&](const std::function<void(int)>& each_frame) {
        Heard h;
        std::vector<int16_t> buf(735 * 2);   // a 60th of a second at a time, as frames go
        for (int f = 0; f < 60; ++f) {
            if (each_frame) each_frame(f);
            mixer.mix(buf.data(), 735, 2);
            for (std::size_t i = 0; i < buf.size(); i += 2) {
                h.left = std::max(h.left, std::abs(int(buf[i])));
                h.right = std::max(h.right, std::abs(int(buf[i + 1])));
            }
        }
        return h;
    };
    const auto blasts_right = [&](int) { match_events::segment_blast.raise({me + engine::Vec3(6.f, 0.f, 0.f), {1, 0, 0, 1}}); };
    second({});
    const int asked_before = asked(mixer, kBlast);
    const Heard bed = second(blasts_right);
    EXPECT_EQ(asked(mixer, kBlast) - asked_before, 60);
    const int heard = mixer.state()["sounds"][kBlast]["heard"];
    EXPECT_LE(heard, int(content::SoundCues::kBlastsPerSecond) + 1) << "a few a second at most";
    EXPECT_GT(bed.right, bed.left * 3 / 2) << "blasts to the right sound from the right";
    match_events::segment_blast.raise({me + engine::Vec3(0.f, 0.f, 40.f), {1, 0, 0, 1}});
    EXPECT_EQ(mixer.state()["sounds"][kBlast]["asked"].get<int>(), asked(mixer, kBlast));
    EXPECT_EQ(mixer.state()["sounds"][kBlast]["heard"].get<int>(), heard) << "far blasts are not heard";

    int last = bed.peak();
    for (int left : {10, 5, 1}) {
        const Heard tick = second([&](int f) {
            blasts_right(f);
            if (f == 20) match_events::clock_step.raise(left);
        });
        EXPECT_GT(tick.peak(), last) << left << " s left: the tick rises above the bed and the tick before";
        last = tick.peak();
    }
    const Heard others = second([&](int f) {
        if (f == 0) match_events::runner_hit.raise({me, {0, 1, 0, 1}, "Bot", false, false});
        if (f == 30) match_events::pickup_taken.raise({me, {0, 1, 0, 1}, "Player", true, true});
    });
    const Heard death = second([&](int f) {
        if (f == 0) match_events::human_lost.raise({me, {0, 0, 1, 1}, "Player", true, true});
    });
    EXPECT_GT(death.peak(), others.peak()) << "the human's death is the loudest sound";
    EXPECT_GT(death.peak(), last);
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
        cues.follow(world());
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
    // Each tick louder and higher than the one before.
    for (int left = content::SoundCues::kTickSeconds; left > 1; --left) {
        EXPECT_LT(content::SoundCues::tick_at(left).gain, content::SoundCues::tick_at(left - 1).gain);
        EXPECT_LT(content::SoundCues::tick_at(left).pitch, content::SoundCues::tick_at(left - 1).pitch);
    }
    EXPECT_LE(content::SoundCues::tick_at(1).gain, 1.f);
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
