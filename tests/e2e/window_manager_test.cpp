// The windowed program as a player at a desktop meets it (a virtual X server, openbox, xdotool):
// it waits while minimised or out of focus and carries on as if no time had passed, lets go of a
// drag when focus goes, and steers with the keys. Each run's recording shows what the game got.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/input/recording.h"
#include "support/program_run.h"
#include "support/temp_folder.h"
#include "support/window_skip.h"
#include "support/x_server.h"

namespace {

using test_support::slurp;

class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        TA_NEED_WINDOW();
        TA_NEED_COMMAND("xdotool");
        TA_NEED_COMMAND("openbox");
        std::filesystem::create_directories(dir.file("data"));
    }

    // Runs `script` (sh) under a virtual X server with openbox. $game starts the program (its own
    // data folder, a recording, a dump); $w is its window once `await` ran; wall.txt gets the
    // seconds from its start to its end.
    int run(const std::string& game_args, const std::string& actions) {
        std::ofstream(dir.file("run.sh"))
            << "openbox >/dev/null 2>&1 &\nsleep 0.5\n"
            // Asks for focus until the window manager says the window has it: on a loaded machine
            // openbox may not be up yet, and keys sent to no window are lost.
            << "focus() { i=0; while [ \"$(xdotool getactivewindow 2>/dev/null)\" != \"$1\" ] && [ $i -lt 150 ]; do "
               "xdotool windowactivate \"$1\" >/dev/null 2>&1; sleep 0.1; i=$((i+1)); done; }\n"
            << "t0=$(date +%s%N)\n"
            << "SDL_AUDIODRIVER=dummy " << TA_PROGRAM << " --data-dir " << dir.file("data") << " --record "
            << dir.file("run.rec") << " --dump-state " << dir.file("state.json") << " " << game_args << " &\n"
            << "p=$!\n"
            << "w=$(xdotool search --sync --onlyvisible --name 'Trail Arena' | head -n 1)\n"
            << "focus $w; sleep 1\n"
            << actions << "\n"
            << "wait $p; rc=$?\n"
            << "echo $t0 $(date +%s%N) > " << dir.file("wall.txt") << "\n"
            << "exit $rc\n";
        const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + test_support::xvfb_run_command() + " sh " + dir.file("run.sh") +
                                " >> " + dir.file("log.txt") + " 2>&1";
        return std::system(cmd.c_str());
    }
    engine::Recording recording() {
        engine::RecordingRead r = engine::decode_recording(slurp(dir.file("run.rec")));
        EXPECT_TRUE(r) << r.error;
        return r ? std::move(*r) : engine::Recording{};
    }
    // Frames of the recording whose pointer `holds`.
    template <class Pred>
    static int frames_where(const engine::Recording& rec, Pred holds) {
        return int(std::count_if(rec.frames.begin(), rec.frames.end(), [&](const engine::RecordedFrame& f) { return holds(f.pointer); }));
    }
    static double played(const engine::Recording& rec) {
        double t = 0.0;
        for (const auto& f : rec.frames) t += f.dt;
        return t;
    }
    double wall() {
        std::ifstream in(dir.file("wall.txt"));
        long long t0 = 0, t1 = 0;
        in >> t0 >> t1;
        return double(t1 - t0) * 1e-9;
    }
    // The recording replays to the same end, headless.
    void expect_replays() {
        const auto r = test_support::run_program({"--headless", "--replay", dir.file("run.rec")}, dir.str());
        EXPECT_EQ(r.status, 0) << r.err;
    }
    std::string log() { return slurp(dir.file("log.txt")); }

    test_support::TempFolder dir{"ta-desktop"};
};

TEST_F(Desktop, MinimisedTheMatchWaitsAndComesBackWithANormalFrame) {
    ASSERT_EQ(run("--scene MAP_1 --seed 3 --window 640x360",
                  "sleep 1; xdotool windowminimize --sync $w; sleep 4; focus $w; sleep 1.5; "
                  "kill -TERM $p"),
              0)
        << log();
    const engine::Recording rec = recording();
    ASSERT_GT(rec.frames.size(), 60u) << log();
    EXPECT_LT(played(rec), wall() - 3.0) << "the match ran on while minimised";
    // Past the first second (the loads of a match's start are no concern here), no frame spans
    // the time away.
    double t = 0.0;
    for (std::size_t i = 0; i < rec.frames.size(); ++i) {
        t += rec.frames[i].dt;
        if (t > 1.0) {
            EXPECT_LT(rec.frames[i].dt, 0.09f) << "frame " << i << " at " << t << " s";
        }
    }
    expect_replays();
}

TEST_F(Desktop, OutOfFocusTheMatchWaitsAndADragHeldLetsGo) {
    const std::string other = "SDL_AUDIODRIVER=dummy " + std::string(TA_PROGRAM) + " --data-dir " + dir.file("other") +
                              " --window 320x180 --frames 150";
    ASSERT_EQ(run("--scene MAP_1 --seed 4 --window 640x360",
                  "xdotool mousemove --window $w 300 200 mousedown 1; sleep 0.5; " + other +
                      "; sleep 0.5; focus $w; sleep 1; xdotool mouseup 1; sleep 0.5; kill -TERM $p"),
              0)
        << log();
    const engine::Recording rec = recording();
    EXPECT_EQ(frames_where(rec, [](const auto& p) { return p.went_down; }), 1) << log();
    EXPECT_EQ(frames_where(rec, [](const auto& p) { return p.went_up; }), 1) << "the drag lets go when focus goes, and the button's release later is not a second one";
    EXPECT_FALSE(rec.frames.back().pointer.held);
    EXPECT_LT(played(rec), wall() - 1.5) << "the match ran on while another window had focus";
    expect_replays();
}

// Arrow keys steer as a drag from the centre of the window; the runner heads the way they point.
TEST_F(Desktop, ArrowKeysSteerTheRunner) {
    ASSERT_EQ(run("--scene MAP_1 --seed 5 --window 640x360 --frames 300",
                  "xdotool keydown Up; sleep 0.5; xdotool keyup Up; sleep 0.6; xdotool keydown Left; sleep 0.8; "
                  "xdotool keyup Left; xdotool keydown a; sleep 0.3"),
              0)
        << log();
    const engine::Recording rec = recording();
    for (const auto& f : rec.frames)
        if (f.pointer.went_down) {
            EXPECT_EQ(f.pointer.position, f.pointer.screen_size * 0.5f) << "the keys' drag starts at the centre";
        }
    EXPECT_GT(frames_where(rec, [](const auto& p) { return p.virtual_drag; }), 30) << log();
    EXPECT_GE(frames_where(rec, [](const auto& p) { return p.went_down && p.virtual_drag; }), 2)
        << "each time keys are pressed after none were";
    const nlohmann::json state = nlohmann::json::parse(slurp(dir.file("state.json")), nullptr, false);
    bool found = false;
    for (const auto& o : state["objects"]) {
        const auto& c = o["components"];
        if (!c.contains("Player") || !c["Player"].value("ORG_PLAYER", false)) continue;
        found = true;
        const auto& v4 = c["Player_Control"]["V4"];   // the drag from its press point: left (A held at the end)
        EXPECT_LT(v4[0].get<double>(), -10.0) << v4;
        EXPECT_EQ(v4[2].get<double>(), 0.0) << v4;
    }
    EXPECT_TRUE(found);
    expect_replays();
}

// In the menu the arrows and Tab move a focus ring through the buttons, Enter and Space press the
// one in focus: Up from none is the last button (the sound switch), once more is Quit.
TEST_F(Desktop, KeysMoveThroughTheMenuAndPressItsButtons) {
    ASSERT_EQ(run("--window 1280x720 --frames 3000", "xdotool key Tab Tab Tab Tab Tab shift+Tab Up; sleep 0.3; xdotool key Return"), 0)
        << log();
    const engine::Recording rec = recording();
    EXPECT_LT(rec.frames.size(), 1000u) << "Quit was not pressed";
    EXPECT_EQ(frames_where(rec, [](const auto& p) { return p.went_down; }), 1) << "the press is a tap on the button";
    const std::string settings = slurp(dir.file("data/settings.txt"));
    EXPECT_EQ(settings.find("muted=1"), std::string::npos) << "the sound switch was passed over, not pressed";
}

}  // namespace
