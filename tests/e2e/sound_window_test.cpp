// The windowed program's sound and manners under a virtual X server: a match heard through SDL's
// disk audio driver (a blast is loud, a muted game is silent), frames held to 60 Hz without vsync,
// and --help explaining every flag of the README.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/temp_folder.h"
#include "support/window_skip.h"
#include "support/x_server.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;

std::string slurp(const fs::path& p) { return test_support::slurp(p.string()); }

// Runs the windowed program under xvfb-run; the sound goes to `audio` through the disk driver.
int run_windowed(const std::string& args, const test_support::TempFolder& dir) {
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + dir.file("audio.raw") +
                            " " + test_support::xvfb_run_command() + " " + std::string(TA_PROGRAM) + " --window 640x360 --data-dir " +
                            dir.file("data") + " " + args + " >> " + dir.file("log.txt") + " 2>&1";
    return std::system(cmd.c_str());
}

// The same, with a player at the keyboard and mouse: `actions` are xdotool commands run once the
// window is up and focused ($w is the window).
int run_with_player(const std::string& args, const std::string& actions, const test_support::TempFolder& dir) {
    const std::string game = std::string(TA_PROGRAM) + " --data-dir " + dir.file("data") + " " + args;
    const std::string script = game + " & p=$!; w=$(xdotool search --sync --onlyvisible --name \"Trail Arena\" | head -n 1); " +
                               "xdotool windowfocus --sync $w; sleep 0.5; " + actions + "; wait $p";
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + dir.file("audio.raw") +
                            " " + test_support::xvfb_run_command() + " sh -c '" + script + "' >> " + dir.file("log.txt") + " 2>&1";
    return std::system(cmd.c_str());
}

std::vector<int16_t> read_samples(const fs::path& p) {
    const std::string bytes = slurp(p);
    std::vector<int16_t> s(bytes.size() / sizeof(int16_t));
    std::memcpy(s.data(), bytes.data(), s.size() * sizeof(int16_t));
    return s;
}

// Loudest sample among frames [from, to) of the interleaved stream.
int peak(const std::vector<int16_t>& s, int64_t from, int64_t to) {
    int p = 0;
    for (int64_t i = std::max<int64_t>(0, from) * kChannels; i < std::min<int64_t>(to * kChannels, int64_t(s.size())); ++i)
        p = std::max(p, std::abs(int(s[std::size_t(i)])));
    return p;
}

class WindowManners : public ::testing::Test {
protected:
    void SetUp() override {
        TA_NEED_WINDOW();
        fs::create_directories(dir.file("data"));
    }
    // A few seconds of a match, long enough for the first trail segments to blast (3 s after
    // their drop), with the sound state in the dump.
    nlohmann::json play_a_match() {
        EXPECT_EQ(run_windowed("--scene MAP_1 --seed 5 --frames 330 --dump-state " + dir.file("state.json"), dir), 0)
            << slurp(dir.file("log.txt"));
        const nlohmann::json state = nlohmann::json::parse(slurp(dir.file("state.json")), nullptr, false);
        EXPECT_TRUE(state.contains("audio")) << slurp(dir.file("log.txt"));
        return state.value("audio", nlohmann::json::object());
    }
    test_support::TempFolder dir{"ta-manners"};
};

TEST_F(WindowManners, AMatchIsHeardAroundItsBlasts) {
    std::ofstream(dir.file("data/settings.txt")) << "music=0\n";   // silence between the sounds
    const nlohmann::json audio = play_a_match();
    ASSERT_EQ(audio.value("device", ""), "disk") << slurp(dir.file("log.txt"));
    EXPECT_EQ(audio["muted"], false);
    const nlohmann::json& blast = audio["sounds"]["segment_blast"];
    ASSERT_GT(blast["heard"].get<int>(), 0) << audio.dump(1);
    const int64_t at = blast["first_heard_frame"];

    const std::vector<int16_t> samples = read_samples(dir.file("audio.raw"));
    ASSERT_GE(int64_t(samples.size()), (at + kRate / 5) * kChannels) << "the stream stops before the blast";
    // Silent until the first sound of any kind, then loud where the first blast is.
    int64_t first = at;
    for (const auto& [name, s] : audio["sounds"].items())
        if (s["first_heard_frame"].is_number()) first = std::min<int64_t>(first, s["first_heard_frame"]);
    EXPECT_EQ(peak(samples, 0, first), 0) << "sound before anything was played";
    EXPECT_GT(peak(samples, at, at + kRate / 10), 1500) << "the blast is not heard";
    // The settings file remembers the window's size.
    EXPECT_NE(slurp(dir.file("data/settings.txt")).find("window=640x360"), std::string::npos);
}

// With the music on: a quiet bed from the first frame, in stereo, the blasts on top and placed
// between the speakers where they happen.
TEST_F(WindowManners, AMatchIsMixedInStereoOverQuietMusic) {
    const nlohmann::json audio = play_a_match();
    ASSERT_EQ(audio.value("device", ""), "disk") << slurp(dir.file("log.txt"));
    EXPECT_EQ(audio["music"], true);
    const std::vector<int16_t> samples = read_samples(dir.file("audio.raw"));
    const int64_t frames = int64_t(samples.size()) / kChannels;
    ASSERT_GT(frames, kRate * 3);
    int64_t first = frames;
    for (const auto& [name, s] : audio["sounds"].items())
        if (name != "music" && s["first_heard_frame"].is_number()) first = std::min<int64_t>(first, s["first_heard_frame"]);
    const int bed = peak(samples, 0, first);
    EXPECT_GT(bed, 200) << "the music plays from the start";
    EXPECT_LT(bed, 6000) << "and stays quiet";
    const int64_t at = audio["sounds"]["segment_blast"]["first_heard_frame"].get<int64_t>();
    EXPECT_GT(peak(samples, at, frames), bed) << "the blasts are heard over the music";
    int64_t differ = 0;
    for (int64_t f = 0; f < frames; ++f) differ += samples[std::size_t(f * 2)] != samples[std::size_t(f * 2 + 1)];
    EXPECT_GT(differ, kRate / 20) << "left and right carry different mixes";
}

TEST_F(WindowManners, AMutedMatchIsSilent) {
    std::ofstream(dir.file("data/settings.txt")) << "muted=1\n";
    const nlohmann::json audio = play_a_match();
    ASSERT_EQ(audio.value("device", ""), "disk") << slurp(dir.file("log.txt"));
    EXPECT_EQ(audio["muted"], true);
    EXPECT_GT(audio["sounds"]["segment_blast"]["asked"].get<int>(), 0) << "the blasts happened";
    const std::vector<int16_t> samples = read_samples(dir.file("audio.raw"));
    ASSERT_GT(samples.size(), std::size_t(kRate * kChannels));
    EXPECT_EQ(peak(samples, 0, int64_t(samples.size()) / kChannels), 0);
    EXPECT_NE(slurp(dir.file("data/settings.txt")).find("muted=1"), std::string::npos);
}

TEST_F(WindowManners, FramesAreHeldTo60HzWithoutVsync) {
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(run_windowed("--frames 120 --verbose --dump-state " + dir.file("state.json"), dir), 0) << slurp(dir.file("log.txt"));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const nlohmann::json window = nlohmann::json::parse(slurp(dir.file("state.json")), nullptr, false)["window"];
    ASSERT_TRUE(window.is_object()) << slurp(dir.file("log.txt"));
    EXPECT_EQ(window["vsync"], false) << "a virtual X server has no vsync";
    EXPECT_EQ(window["frames_shown"], 120);
    // From the first frame shown to the last: 119 periods of 1/60 s.
    EXPECT_GE(window["seconds_shown"].get<double>(), 1.9);
    EXPECT_GE(wall, 1.9);
    EXPECT_NE(slurp(dir.file("log.txt")).find("pacing to 60 Hz"), std::string::npos);
}

TEST_F(WindowManners, ThePlayerMutesWithTheButtonOrMAndTogglesFullscreen) {
    TA_NEED_COMMAND("xdotool");
    const std::string settings = dir.file("data/settings.txt");
    // The menu's sound button, bottom right of a 1280x720 window. A slow machine shows the window
    // before the menu has laid out its buttons, so the tap waits two seconds of the 600 frames.
    ASSERT_EQ(run_with_player("--window 1280x720 --frames 600 --dump-state " + dir.file("state.json"),
                              "sleep 2; xdotool mousemove --window $w 1174 685 mousedown 1; sleep 0.2; xdotool mouseup 1", dir),
              0) << slurp(dir.file("log.txt"));
    EXPECT_NE(slurp(settings).find("muted=1"), std::string::npos) << slurp(settings);
    const nlohmann::json state = nlohmann::json::parse(slurp(dir.file("state.json")), nullptr, false);
    EXPECT_EQ(state["audio"]["muted"], true);
    EXPECT_EQ(state["audio"]["sounds"]["button"]["asked"], 1) << "the tap clicked before it muted";

    // The next run starts muted; M turns the sound back on.
    ASSERT_EQ(run_with_player("--window 1280x720 --frames 200", "xdotool key m", dir), 0) << slurp(dir.file("log.txt"));
    EXPECT_NE(slurp(settings).find("muted=0"), std::string::npos) << slurp(settings);

    // F11 fills the screen; the size remembered is the window's own, not the screen's.
    ASSERT_EQ(run_with_player("--window 640x360 --frames 200 --screenshot " + dir.file("full.png"), "xdotool key F11", dir), 0)
        << slurp(dir.file("log.txt"));
    EXPECT_NE(slurp(settings).find("window=640x360"), std::string::npos) << slurp(settings);
    const std::string png = slurp(dir.file("full.png"));
    ASSERT_GT(png.size(), 24u);
    auto be32 = [&](std::size_t at) {
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
               (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 1280u) << "the screenshot is the whole screen";
    EXPECT_EQ(be32(20), 720u);
}

TEST(Help, ExplainsEveryFlagOfTheReadme) {
    const std::string readme = slurp(fs::path(TA_SOURCE_DIR) / "README.md");
    std::FILE* p = popen((std::string(TA_PROGRAM) + " --help").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string help;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) help.append(buf, n);
    EXPECT_EQ(pclose(p), 0);
    const std::regex row(R"(\n\| `(--[a-z-]+)[^`]*` \|)");
    int flags = 0;
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), row); it != std::sregex_iterator(); ++it) {
        const std::string flag = (*it)[1];
        ++flags;
        // Each flag starts a line of its own with its meaning after it.
        const std::regex line("\n  " + flag + R"((, -h)?( [A-Za-z.]+)? +[a-z(])");
        EXPECT_TRUE(std::regex_search(help, line)) << flag << " is not explained:\n" << help;
    }
    EXPECT_GE(flags, 10) << "the README's flag table was not found";
    for (const char* key : {"arrow keys", "WASD", "gamepad's left", "Tab", "Enter", "Space", "Start", "F11", "F3"})
        EXPECT_NE(help.find(key), std::string::npos) << key << " is not in --help";
}

}  // namespace
