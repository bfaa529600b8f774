// The windowed program under a virtual X server: it must draw the game, not a blank window.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "support/program_run.h"
#include "support/window_skip.h"
#include "support/x_server.h"

namespace fs = std::filesystem;

namespace {

struct Image {
    int w = 0, h = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};
    const unsigned char* at(int x, int y) const { return pixels.get() + 3 * (size_t(y) * w + x); }
};

// Runs the windowed program under xvfb-run and loads its screenshot.
Image shoot(const std::string& args, const fs::path& dir) {
    const fs::path png = dir / "shot.png";
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + test_support::xvfb_run_command() + " " + std::string(TA_PROGRAM) +
                            " --window 1280x720 --data-dir " + (dir / "data").string() + " --screenshot " + png.string() +
                            " " + args + " > " + (dir / "log.txt").string() + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    Image img;
    int channels = 0;
    img.pixels.reset(stbi_load(png.string().c_str(), &img.w, &img.h, &channels, 3));
    return img;
}

fs::path temp_dir() {
    fs::path d = fs::temp_directory_path() / ("ta-window-" + std::to_string(std::random_device{}()));
    fs::create_directories(d);
    return d;
}

// Distinct hues among clearly coloured pixels, in 12 bins of 30 degrees, each with enough pixels.
int hue_bins(const Image& img) {
    int bins[12] = {};
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            const unsigned char* p = img.at(x, y);
            const float r = p[0] / 255.f, g = p[1] / 255.f, b = p[2] / 255.f;
            const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
            if (mx - mn < 0.35f || mx < 0.3f) continue;  // greys and dark shades carry no team colour
            float hue;
            if (mx == r) hue = std::fmod((g - b) / (mx - mn), 6.f);
            else if (mx == g) hue = (b - r) / (mx - mn) + 2.f;
            else hue = (r - g) / (mx - mn) + 4.f;
            hue *= 60.f;
            if (hue < 0.f) hue += 360.f;
            ++bins[int(hue / 30.f) % 12];
        }
    int n = 0;
    for (int c : bins) n += c >= 30;
    return n;
}

double share_of_most_common_colour(const Image& img) {
    std::map<int, int> counts;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            const unsigned char* p = img.at(x, y);
            ++counts[(p[0] << 16) | (p[1] << 8) | p[2]];
        }
    int most = 0;
    for (auto& [c, n] : counts) most = std::max(most, n);
    return double(most) / (double(img.w) * img.h);
}

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        TA_NEED_WINDOW();
        dir_ = temp_dir();
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    fs::path dir_;
};

TEST_F(Window, AMatchDrawsTheArenaInTeamColours) {
    const Image img = shoot("--autoplay --frames 600 --seed 4 --scene MAP_1", dir_);
    ASSERT_TRUE(img.pixels) << "no screenshot";
    EXPECT_EQ(img.w, 1280);
    EXPECT_EQ(img.h, 720);
    EXPECT_LT(share_of_most_common_colour(img), 0.9);
    EXPECT_GE(hue_bins(img), 4) << "the trails and the board show several team colours";
}

TEST_F(Window, TheMenuShowsItsWidgets) {
    const Image img = shoot("--frames 30", dir_);
    ASSERT_TRUE(img.pixels) << "no screenshot";
    EXPECT_LT(share_of_most_common_colour(img), 0.9);
    int light = 0;  // button labels and the title are drawn in near-white
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            const unsigned char* p = img.at(x, y);
            light += p[0] > 235 && p[1] > 235 && p[2] > 235;
        }
    EXPECT_GT(light, 500);
}

// The menu hides its review panel (a dark veil over the whole screen) in a creation step. Coming in
// from the loading screen, no frame may show the menu before that step ran: every frame around the
// switch is the loading screen or the menu with its title at full brightness, never a veiled or
// empty picture.
TEST_F(Window, ANewSceneIsFirstShownAfterItsCreationSteps) {
    // Brightest yellow (as its red) in a band: the menu's title, or the loading screen's word.
    auto brightest_yellow = [](const Image& img, int top, int bottom) {
        int best = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 380; x < 900; ++x) {
                const unsigned char* p = img.at(x, y);
                if (p[0] > 60 && p[1] > 50 && p[2] * 2 < p[0]) best = std::max(best, int(p[0]));
            }
        return best;
    };
    bool menu_seen = false;
    for (int frames = 1; frames <= 8 && !menu_seen; ++frames) {
        const Image img = shoot("--scene Loding --frames " + std::to_string(frames), dir_);
        ASSERT_TRUE(img.pixels) << "no screenshot of frame " << frames;
        menu_seen = brightest_yellow(img, 40, 130) > 200;
        if (!menu_seen) {
            EXPECT_GT(brightest_yellow(img, 255, 320), 200)
                << "frame " << frames << " is neither the loading screen nor the menu as the player should see it";
        }
    }
    EXPECT_TRUE(menu_seen) << "the menu never came in";
}

// The store's buttons picture their skins' models over the buttons' own colours; the one worn
// (skin 1 in a fresh profile) is framed. At 1280x720 the canvas is drawn 1:1: eight buttons of
// 120x100 a row, 132 apart, the grid 30 above the bottom.
TEST_F(Window, TheStoreButtonsPictureTheirSkinsAndMarkTheWornOne) {
    const Image img = shoot("--scene Store --frames 10", dir_);
    ASSERT_TRUE(img.pixels) << "no screenshot";
    ASSERT_EQ(img.w, 1280);
    struct Seen {
        int model = 0;          // pixels far from the button's colour
        double rgb[3] = {};     // their mean colour
        int framed = 0;         // edge pixels that are white
    };
    auto look = [&](int s) {
        const int col = (s - 1) % 8, row = (s - 1) / 8;
        const int x0 = 640 + 132 * (col - 4) + 6, y0 = 720 - 30 - 212 + 112 * row;
        const int fill[3] = {s <= 8 ? 255 : 128, s <= 8 ? 204 : 128, s <= 8 ? 77 : 128};
        Seen seen;
        for (int y = y0 + 6; y < y0 + 94; ++y)
            for (int x = x0 + 6; x < x0 + 114; ++x) {
                const unsigned char* p = img.at(x, y);
                if (std::abs(p[0] - fill[0]) + std::abs(p[1] - fill[1]) + std::abs(p[2] - fill[2]) < 90) continue;
                ++seen.model;
                for (int c = 0; c < 3; ++c) seen.rgb[c] += p[c];
            }
        for (double& c : seen.rgb) c /= std::max(seen.model, 1);
        for (int y = y0 + 20; y < y0 + 80; ++y) {
            const unsigned char* p = img.at(x0 + 3, y);
            seen.framed += p[0] > 230 && p[1] > 230 && p[2] > 230;
        }
        return seen;
    };
    for (int s = 1; s <= 16; ++s) {
        const Seen seen = look(s);
        SCOPED_TRACE(testing::Message() << "skin " << s << ": " << seen.model << " model pixels, mean " << seen.rgb[0] << " "
                                        << seen.rgb[1] << " " << seen.rgb[2] << ", " << seen.framed << " framed");
        EXPECT_GT(seen.model, 1200) << "a model drawn in the button";
        EXPECT_EQ(seen.framed > 50, s == 1) << "only the worn skin is framed";
    }
    // Each pictures its own skin: red, blue and green bodies.
    struct Hue {
        int skin, channel;
    };
    for (const Hue h : {Hue{2, 0}, Hue{3, 2}, Hue{4, 1}}) {
        const Seen seen = look(h.skin);
        for (int c = 0; c < 3; ++c)
            if (c != h.channel) {
                EXPECT_GT(seen.rgb[h.channel], seen.rgb[c]) << "skin " << h.skin;
            }
    }
}

// A match whose human dies within four seconds, replayed in the window: the
// font bakes what the first frames show (a few sizes a frame) and nothing after, so neither the
// arena's first second nor the death, its words and its panel wait for glyphs or sizes.
TEST_F(Window, TheFontIsReadyBeforeAMatchsFirstSecondAndItsDeath) {
    const fs::path rec = dir_ / "m.rec", state = dir_ / "state.json";
    const std::string game = std::string(TA_PROGRAM) + " --data-dir ";
    ASSERT_EQ(std::system((game + (dir_ / "rec").string() + " --headless --scene MAP_3 --seed 1 --frames 300 --record " +
                           rec.string() + " > /dev/null 2>&1").c_str()),
              0);
    ASSERT_EQ(std::system(("ASAN_OPTIONS=detect_leaks=0 " + test_support::xvfb_run_command() + " " + game +
                           (dir_ / "play").string() + " --window 1280x720 --replay " + rec.string() + " --dump-state " +
                           state.string() + " > " + (dir_ / "log.txt").string() + " 2>&1").c_str()),
              0);
    std::ifstream in(state);
    const nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_FALSE(dump["statics"]["GAME_SUPER.Play_YN"].get<bool>()) << "the human died in the stretch";
    const auto& bakes = dump["window"]["font_bakes"];
    ASSERT_FALSE(bakes.empty());
    for (const auto& frame : bakes) EXPECT_LE(frame.get<int>(), 8) << bakes;
}

// Every frame of a replayed stretch of a match, trail blasts and all: no frame flashes brighter
// or darker than both its neighbours, and no band of one colour runs across the picture.
TEST_F(Window, AReplayedMatchHasNoFlashesOrBands) {
    const fs::path rec = dir_ / "m.rec", frames = dir_ / "frames";
    fs::create_directories(frames);
    const std::string game = std::string(TA_PROGRAM) + " --data-dir ";
    ASSERT_EQ(std::system((game + (dir_ / "rec").string() + " --headless --autoplay --scene MAP_1 --seed 2 --frames 600 --record " +
                           rec.string() + " > /dev/null 2>&1").c_str()),
              0);
    ASSERT_EQ(std::system(("ASAN_OPTIONS=detect_leaks=0 " + test_support::xvfb_run_command() + " " + game + (dir_ / "play").string() +
                           " --window 320x180 --replay " + rec.string() + " --capture " + frames.string() + " > " +
                           (dir_ / "log.txt").string() + " 2>&1").c_str()),
              0);
    std::vector<double> mean;
    for (int i = 1;; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%06d.png", i);
        Image img;
        int channels = 0;
        img.pixels.reset(stbi_load((frames / name).string().c_str(), &img.w, &img.h, &channels, 3));
        if (!img.pixels) break;
        double sum = 0.0;
        for (int y = 0; y < img.h; ++y) {
            std::map<int, int> row;
            for (int x = 0; x < img.w; ++x) {
                const unsigned char* p = img.at(x, y);
                sum += p[0] + p[1] + p[2];
                ++row[(p[0] << 16) | (p[1] << 8) | p[2]];
            }
            int most = 0;
            for (const auto& [c, n] : row) most = std::max(most, n);
            EXPECT_LT(most, img.w * 9 / 10) << name << " row " << y << ": a band of one colour";
        }
        mean.push_back(sum / (3.0 * img.w * img.h));
    }
    ASSERT_GT(mean.size(), 500u) << "frames captured";
    for (std::size_t i = 1; i + 1 < mean.size(); ++i) {
        const bool off_before = std::abs(mean[i] - mean[i - 1]) > 0.15 * mean[i - 1];
        const bool off_after = std::abs(mean[i] - mean[i + 1]) > 0.15 * mean[i + 1];
        EXPECT_FALSE(off_before && off_after) << "frame " << i + 1 << " flashes: " << mean[i - 1] << " " << mean[i] << " "
                                              << mean[i + 1];
    }
}

// Runs the windowed program under xvfb-run (a 1280x720 screen) with `args`; its exit status.
int run_windowed(const std::string& args, const fs::path& dir) {
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + test_support::xvfb_run_command() + " " + std::string(TA_PROGRAM) +
                            " " + args + " >> " + (dir / "log.txt").string() + " 2>&1";
    return std::system(cmd.c_str());
}

// A size larger than the display, asked for or remembered, opens at the display's size and is
// remembered so: a run never draws or keeps a 16384x16384 window.
TEST_F(Window, ASizeLargerThanTheDisplayIsClampedWhetherAskedForOrRemembered) {
    for (const bool remembered : {false, true}) {
        SCOPED_TRACE(remembered ? "settings.txt" : "--window");
        const fs::path data = dir_ / (remembered ? "remembered" : "asked"), png = data / "shot.png";
        fs::create_directories(data);
        if (remembered) std::ofstream(data / "settings.txt") << "muted=1\nwindow=16384x16384\n";
        const std::string args = "--data-dir " + data.string() + " --frames 5 --screenshot " + png.string() +
                                 (remembered ? "" : " --window 16384x16384");
        ASSERT_EQ(run_windowed(args, dir_), 0) << test_support::slurp((dir_ / "log.txt").string());
        int w = 0, h = 0, channels = 0;
        ASSERT_TRUE(stbi_info(png.c_str(), &w, &h, &channels));
        EXPECT_LE(w, 1280);
        EXPECT_LE(h, 720);
        const std::string settings = test_support::slurp((data / "settings.txt").string());
        int kept_w = 0, kept_h = 0;
        const auto at = settings.find("window=");
        ASSERT_NE(at, std::string::npos) << settings;
        ASSERT_EQ(std::sscanf(settings.c_str() + at, "window=%dx%d", &kept_w, &kept_h), 2) << settings;
        EXPECT_LE(kept_w, 1280) << settings;
        EXPECT_LE(kept_h, 720) << settings;
    }
}

// A link planted where a picture goes is replaced by the picture, never written through.
TEST_F(Window, PicturesReplaceALinkPlantedAtTheirNameInsteadOfWritingThroughIt) {
    const fs::path outside = dir_ / "outside", frames = dir_ / "frames";
    fs::create_directories(outside);
    fs::create_directories(frames);
    const fs::path shot = dir_ / "shot.png", frame = frames / "000001.png";
    fs::create_symlink(outside / "shot.png", shot);
    fs::create_symlink(outside / "frame.png", frame);
    ASSERT_EQ(run_windowed("--data-dir " + (dir_ / "data").string() + " --window 320x180 --frames 3 --screenshot " +
                               shot.string() + " --capture " + frames.string(),
                           dir_),
              0)
        << test_support::slurp((dir_ / "log.txt").string());
    EXPECT_TRUE(fs::is_empty(outside)) << "written through a planted link";
    for (const fs::path& picture : {shot, frame}) {
        SCOPED_TRACE(picture.string());
        EXPECT_EQ(fs::symlink_status(picture).type(), fs::file_type::regular);
        int w = 0, h = 0, channels = 0;
        EXPECT_TRUE(stbi_info(picture.c_str(), &w, &h, &channels));
        EXPECT_EQ(w, 320);
    }
    for (const auto& e : fs::directory_iterator(frames))
        EXPECT_TRUE(e.path().extension() == ".png") << "a temporary left behind: " << e.path();
}

}  // namespace
