// --record and --replay, the program end to end: a replay prints the same result and ends in the
// same registry, profile and frame as the recorded run, never touches the player's own profile,
// and refuses a bad file with a clear message and its own exit code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/input/recording.h"
#include "support/program_run.h"
#include "support/temp_folder.h"
#include "support/window_skip.h"
#include "support/x_server.h"

namespace fs = std::filesystem;
using test_support::run_program;
using test_support::slurp;
using test_support::TempFolder;

namespace {

constexpr int kUnreadable = 20;
constexpr int kOtherVersion = 21;
constexpr int kWentOff = 22;

const char* const kProfileFiles[] = {"selectplayer.dat", "TobScore.dat", "Total_Score.dat", "PlayerName.dat"};

nlohmann::json state(const std::string& path) { return nlohmann::json::parse(slurp(path), nullptr, false); }

// Records a run in a fresh data folder, replays it headless (its profile in a temporary folder, the
// player's own folder pointed at `home`) and again into an empty folder of its own.
std::vector<std::string> under_xvfb(std::vector<std::string> args) {
    std::vector<std::string> prefix = test_support::xvfb_run_args();
    prefix.push_back(TA_PROGRAM);
    args.insert(args.begin(), prefix.begin(), prefix.end());
    return args;
}

void record_and_replay(const std::vector<std::string>& args, bool windowed) {
    TempFolder dir("ta-replay");
    const std::string rec = dir.file("run.bin");
    std::vector<std::string> record = args;
    record.insert(record.end(), {"--record", rec, "--data-dir", dir.file("data"), "--dump-state", dir.file("recorded.json")});
    test_support::ProgramRun recorded;
    if (windowed) {
        recorded = run_program(under_xvfb(record), dir.str(), {"ASAN_OPTIONS=detect_leaks=0"}, "xvfb-run");
    } else {
        recorded = run_program(record, dir.str());
    }
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    EXPECT_LT(fs::file_size(rec), 100'000u);

    const std::string home = dir.file("home");
    const test_support::ProgramRun replayed =
        run_program({"--headless", "--replay", rec, "--dump-state", dir.file("replayed.json")}, dir.str(),
                    {"XDG_DATA_HOME=" + home, "HOME=" + home});
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(replayed.out, recorded.out) << "the printed result and standings";
    const nlohmann::json a = state(dir.file("recorded.json")), b = state(dir.file("replayed.json"));
    for (const char* key : {"registry", "profile", "frame", "time"}) EXPECT_EQ(a[key], b[key]) << key;
    EXPECT_FALSE(fs::exists(home)) << "a replay leaves the player's own data folder alone";

    // Into a folder of its own, the replay writes the same profile files the recorded run wrote.
    const test_support::ProgramRun again =
        run_program({"--headless", "--replay", rec, "--data-dir", dir.file("again")}, dir.str());
    ASSERT_EQ(again.status, 0) << again.err;
    for (const char* f : kProfileFiles)
        EXPECT_EQ(slurp(dir.file("again/") + f), slurp(dir.file("data/") + f)) << f;

    if (!windowed) return;
    // And back in a window, which only shows it: the end state is checked against the recording.
    const test_support::ProgramRun shown = run_program(under_xvfb({"--replay", rec, "--window", "640x360"}), dir.str(),
                                                       {"ASAN_OPTIONS=detect_leaks=0"}, "xvfb-run");
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, recorded.out);
}

TEST(Replay, ARecordedRunReplaysHeadlessToTheSameEnd) {
    const struct {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {
        {"arena 1", {"--headless", "--autoplay", "--scene", "MAP_1", "--seed", "3"}},
        {"arena 2", {"--headless", "--autoplay", "--scene", "MAP_2", "--seed", "4"}},
        // Typing in the menu, the loading screen's background load, the bonus video.
        {"the whole road from the menu", {"--headless", "--autoplay", "--name", "Gem젬", "--bonus", "--seed", "5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        record_and_replay(c.args, false);
    }
}

// The window's frame times, and its arena prepared on a worker thread, replay headless as well; the
// recording plays in a window too.
TEST(Replay, AWindowedRunReplaysHeadless) {
    TA_NEED_WINDOW();
    record_and_replay({"--autoplay", "--name", "Win", "--seed", "8", "--frames", "420", "--window", "960x540"}, true);
}

TEST(Replay, BadRecordingsAreRefusedWithAClearMessage) {
    TempFolder dir("ta-replay-bad");
    const std::string rec = dir.file("good.bin");
    ASSERT_EQ(run_program({"--headless", "--autoplay", "--scene", "MAP_3", "--seed", "9", "--frames", "200",
                           "--record", rec, "--data-dir", dir.file("data")},
                          dir.str())
                  .status,
              0);
    const std::string good = slurp(rec);
    const engine::RecordingRead read = engine::decode_recording(good);
    ASSERT_TRUE(read) << read.error;
    const engine::Recording& parsed = *read;
    auto variant = [&](void (*change)(engine::Recording&)) {
        engine::Recording r = parsed;
        change(r);
        return engine::encode_recording(r);
    };
    std::string flipped = good;
    flipped[good.size() - 40] ^= 0x01;   // inside the frames

    const struct {
        const char* what;
        std::string bytes;
        int status;
        const char* message;
    } cases[] = {
        {"cut", good.substr(0, good.size() * 2 / 3), kUnreadable, "cut short"},
        {"a changed byte", flipped, kUnreadable, "checksum"},
        {"another version", variant([](engine::Recording& r) { r.version = "0.0.0-other"; }), kOtherVersion,
         "recorded by trail-arena 0.0.0-other"},
        {"not a recording", "{\"frames\": []}", kUnreadable, "not a trail-arena recording"},
        {"another end", variant([](engine::Recording& r) { ++r.end_digest; }), kWentOff, "another state"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file("bad.bin");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        const test_support::ProgramRun r = run_program({"--headless", "--replay", path}, dir.str());
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    }

    const test_support::ProgramRun missing = run_program({"--headless", "--replay", dir.file("none.bin")}, dir.str());
    EXPECT_EQ(missing.status, kUnreadable);
    EXPECT_NE(missing.err.find("cannot read the recording"), std::string::npos) << missing.err;

    // A folder given for the replay that holds another profile would replay another match.
    fs::create_directories(dir.file("other"));
    std::ofstream(dir.file("other/TobScore.dat"), std::ios::binary) << "not the recorded profile";
    const test_support::ProgramRun other =
        run_program({"--headless", "--replay", rec, "--data-dir", dir.file("other")}, dir.str());
    EXPECT_EQ(other.status, 3);
    EXPECT_NE(other.err.find("another profile"), std::string::npos) << other.err;
    EXPECT_EQ(slurp(dir.file("other/TobScore.dat")), "not the recorded profile");
}

TEST(Replay, ReplayTakesItsSeedSceneAndInputFromTheRecording) {
    TempFolder dir("ta-replay-args");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--replay", "r.bin", "--seed", "1"},
                                                 {"--replay", "r.bin", "--autoplay"},
                                                 {"--replay", "r.bin", "--scene", "MAP_1"},
                                                 {"--replay", "r.bin", "--record", "s.bin"},
                                                 {"--record", ""}}) {
        const test_support::ProgramRun r = run_program(args, dir.str());
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_NE(r.err.find("--re"), std::string::npos) << r.err;
    }
}

}  // namespace
