// The rewarded bonus: a watched video credits the match score once more; nothing else does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>

#include "engine/core/log.h"
#include "engine/ui/ui_actions.h"
#include "hud/ADS_SUPER.h"
#include "hud_fixture.h"
#include "platform/device.h"
#include "platform/rewarded_video.h"

namespace hud_test {
namespace {

using content::hud_names::kEndBonusBtn;
using content::hud_names::kOverBonusBtn;

// The running time of the local video in whole frames; the conversion cuts off a fraction. Tests
// stop a few frames short of it or run past it, so they do not hang on the exact last frame.
constexpr int kVideoFrames = int(platform::kLocalVideoSeconds * kFramesPerSecond);

// Fixture for the bonus flow: a bonus button raises a request with the score, ADS_SUPER keeps it
// in plus_score and shows the video, and the reward at the end of the video adds it to the total.
// video_up() tells from the overlay object whether the video is on screen.
class Bonus : public HudMatch {
protected:
    platform::LocalRewardedVideo& video() { return platform::local_ads(world).local_video(); }
    bool video_up() { return world.find(platform::kVideoOverlayName) != nullptr; }
};

TEST_F(Bonus, AWatchedVideoCreditsTheScoreOnceMore) {
    teams = {{"Player", 30}, {"Bot", 40}};
    start_match();
    time_up();
    // The result itself has already credited the 30, so the reward must bring the total to 60.
    ASSERT_EQ(GAME_SUPER::Total_Score, 30);
    engine::LogCapture log;
    ASSERT_TRUE(engine::press_button(world, kEndBonusBtn));
    EXPECT_TRUE(log.contains("Click_Bonus = 30"));
    ASSERT_TRUE(video_up());
    // Stops five frames short of the end; the ten frames further down then cross it.
    frames(kVideoFrames - 5);
    EXPECT_EQ(GAME_SUPER::Total_Score, 30) << "not before the end of the video";
    EXPECT_TRUE(shown(kEndBonusBtn));
    frames(10);

    EXPECT_FALSE(video_up());
    EXPECT_EQ(GAME_SUPER::Total_Score, 60);
    EXPECT_EQ(file_value("/Total_Score.dat"), 60);
    EXPECT_EQ(bonus_text("end_bonuspan"), "30");
    EXPECT_FALSE(shown(kEndBonusBtn));
    // The pending amount is used up by the reward, so a later one cannot credit it again.
    EXPECT_EQ(world.find_first<ADS_SUPER>()->plus_score, 0);
    const auto& lines = log.lines();
    // Gives the position of a line in the log, or the size of the log when the line is missing.
    // The chain of comparisons ends with a check against that size, so it proves both the order
    // and that all four lines are there.
    const auto at = [&](const char* line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
    EXPECT_LT(at("Click_Bonus = 30"), at("1Reward_OK = 30"));
    EXPECT_LT(at("1Reward_OK = 30"), at("Reward_OK2"));
    EXPECT_LT(at("Reward_OK2"), at("Reward_OK3"));
    EXPECT_LT(at("Reward_OK3"), std::ptrdiff_t(lines.size()));
    EXPECT_EQ(video().rewarded.size(), 1u) << "one subscription while the component lives";
    EXPECT_TRUE(video().is_loaded()) << "the next video is loading";

    // Waits a whole further video length, in which no second credit may arrive.
    frames(kVideoFrames);
    EXPECT_EQ(GAME_SUPER::Total_Score, 60) << "one reward credits once";
}

TEST_F(Bonus, ClosingEarlyEarnsNothingAndTheSecondPressPassesZero) {
    teams = {{"Player", 50}};
    start_match();
    // A request flag: the HUD acts on it in the next frame, hence the single frame that follows.
    GAME_MENU::GAMER_OVER = true;
    frames(1);
    ASSERT_EQ(GAME_SUPER::Total_Score, 50);
    ASSERT_TRUE(engine::press_button(world, kOverBonusBtn));
    frames(kVideoFrames / 2);
    ASSERT_TRUE(engine::press_button(world, platform::kVideoCloseName));
    // Runs well past the point where the closed video would have ended, to show that no late
    // reward comes.
    frames(kVideoFrames);
    EXPECT_FALSE(video_up());
    EXPECT_EQ(GAME_SUPER::Total_Score, 50);
    EXPECT_TRUE(shown(kOverBonusBtn)) << "the button stays";
    EXPECT_EQ(bonus_text("over_bonuspan"), "-");
    // Closing does not clear the amount, but the next press overwrites it. The HUD hands out the
    // match score once, so that press passes 0.
    EXPECT_EQ(world.find_first<ADS_SUPER>()->plus_score, 50) << "the pending request stays";

    // Removed so that the file found at the end must have been written by the second reward: 50 +
    // 0 is saved as 50.
    std::filesystem::remove(dir.str() + "/Total_Score.dat");
    engine::LogCapture log;
    ASSERT_TRUE(engine::press_button(world, kOverBonusBtn));
    EXPECT_TRUE(log.contains("Click_Bonus = 0"));
    frames(kVideoFrames + 2);
    EXPECT_TRUE(log.contains("1Reward_OK = 0"));
    EXPECT_EQ(bonus_text("over_bonuspan"), "0");
    EXPECT_FALSE(shown(kOverBonusBtn));
    EXPECT_EQ(GAME_SUPER::Total_Score, 50);
    EXPECT_EQ(file_value("/Total_Score.dat"), 50) << "the total file is rewritten all the same";
}

TEST_F(Bonus, NoRewardReachesAComponentThatIsGone) {
    teams = {{"Player", 20}};
    start_match();
    time_up();
    ASSERT_TRUE(engine::press_button(world, kEndBonusBtn));
    ASSERT_TRUE(video_up());
    // Destroys the listener while its video is still playing. The overlay is a separate object and
    // runs on to its end.
    world.destroy(world.find_first<ADS_SUPER>()->object());
    frames(1);
    EXPECT_EQ(world.find_first<ADS_SUPER>(), nullptr);
    // Both subscriptions must be gone, the one to the video's reward and the one to the HUD's
    // bonus request; a handler left behind would refer to a destroyed component.
    EXPECT_EQ(video().rewarded.size(), 0u);
    EXPECT_EQ(GAME_MENU::Bonus_btn.size(), 0u);

    engine::LogCapture log;
    frames(kVideoFrames);
    EXPECT_FALSE(video_up()) << "the video played to its end";
    EXPECT_FALSE(log.contains("1Reward_OK = 20"));
    EXPECT_EQ(GAME_SUPER::Total_Score, 20);
    EXPECT_EQ(bonus_text("end_bonuspan"), "-");
    // Raised by hand with 99, a number used nowhere else in this test, so a surviving handler
    // would be easy to spot in the log.
    GAME_MENU::Bonus_btn.raise(object(kEndBonusBtn)->ref(), object("end_bonuspan")->ref(), 99);
    EXPECT_FALSE(log.contains("Click_Bonus = 99"));
    EXPECT_FALSE(video_up());
}

TEST_F(Bonus, UsesTheUnitIdAndTestDeviceOfTheBuild) {
    start_match();
    // The expected unit and device list follow the kind of build, so the test holds for both: a
    // development build names this device as a test device, a release build names none.
    const bool development = platform::is_development_build();
    const std::string& unit = development ? platform::rewarded_test_unit_id() : platform::rewarded_release_unit_id();
    EXPECT_EQ(platform::local_ads(world).initialized_unit_id(), unit);
    EXPECT_EQ(video().last_unit_id(), unit);
    const std::vector<std::string> devices = development ? std::vector<std::string>{platform::device_unique_id()}
                                                         : std::vector<std::string>{};
    EXPECT_EQ(video().last_request().test_devices, devices);
    EXPECT_NE(platform::rewarded_test_unit_id(), platform::rewarded_release_unit_id());
}

TEST(DeviceId, IsStableHexAndNotTheMachineIdItself) {
    const std::string id = platform::device_unique_id();
    EXPECT_EQ(id, platform::device_unique_id());
    ASSERT_EQ(id.size(), 32u);
    // The cast matters: std::isxdigit is undefined for negative values, which a plain char can
    // hold.
    EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }));
    std::ifstream in("/etc/machine-id");
    std::string machine;
    // Where the file is missing or empty, the comparison is skipped and the test still passes.
    if (in >> machine) {
        // The machine id is written in lower case, so the device id is lowered first; otherwise a
        // mere difference in case would hide a match.
        std::string lower = id;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        EXPECT_NE(lower, machine);
    }
}

// Each side may go first: a video gone mid-play is not called back; an overlay gone with its world
// does not keep the video "showing".
TEST(LocalVideo, NeitherSideOutlivesTheOther) {
    // Held by pointer so that it can be destroyed halfway through the test, while the second world
    // lives on.
    auto video = std::make_unique<platform::LocalRewardedVideo>();
    {
        // First half: this world ends with the overlay still up, and the video outlives it.
        engine::World world;
        world.create_scene("Play");
        video->load({}, "unit");
        video->show(world);
        ASSERT_NE(world.find(platform::kVideoOverlayName), nullptr);
    }
    engine::World world;
    world.create_scene("Play");
    video->load({}, "unit");
    engine::LogCapture log;
    video->show(world);
    // Had the video still counted itself as showing after the first world went, this second show
    // would have been refused with that line.
    EXPECT_FALSE(log.contains("rewarded video: already showing"));
    ASSERT_NE(world.find(platform::kVideoOverlayName), nullptr);
    // Second half: the video goes first. The overlay must still run out and remove itself without
    // calling back into it.
    video.reset();
    for (int i = 0; i < 2 * kVideoFrames; ++i) world.step(1.f / float(kFramesPerSecond));
    EXPECT_EQ(world.find(platform::kVideoOverlayName), nullptr);
}

TEST(RewardEvent, AHandlerThatResubscribesWhileRaisedRunsOnce) {
    platform::LocalRewardedVideo sender;
    platform::RewardEvent event;
    int calls = 0;
    int me = 0;
    // Declared before it is assigned, because the lambda refers to handler itself in order to
    // subscribe again.
    std::function<void(const platform::RewardedVideo&, const platform::Reward&)> handler;
    handler = [&](const platform::RewardedVideo&, const platform::Reward&) {
        ++calls;
        // Changes the list of handlers while raise is going through it. The new subscription must
        // wait for the next raise; if this one reached it, the handler would run and subscribe
        // again without end.
        event.unsubscribe(&me);
        event.subscribe(&me, handler);
    };
    event.subscribe(&me, handler);
    event.raise(sender, {});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(event.size(), 1u);
    event.unsubscribe(&me);
    // The second call finds nothing under this key and must do no harm.
    event.unsubscribe(&me);
    event.raise(sender, {});
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace hud_test
