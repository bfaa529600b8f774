// The program as a desktop player and a packager expect it: conventional options, the XDG folders,
// settings in the config folder, the log in a file, and F12 for a screenshot.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/exit_codes.h"
#include "support/program_run.h"
#include "support/temp_folder.h"
#include "support/window_skip.h"
#include "support/x_server.h"

namespace fs = std::filesystem;
using test_support::run_program;
using test_support::slurp;
using test_support::TempFolder;

namespace {

// Every "--option" named in `text` by the pattern's first group.
std::set<std::string> options_in(const std::string& text, const std::string& pattern) {
    std::set<std::string> found;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        found.insert((*it)[1].str());
    return found;
}

std::size_t columns(const std::string& line) {
    std::size_t n = 0;
    for (unsigned char c : line) n += (c & 0xC0) != 0x80;
    return n;
}

TEST(Conventions, HelpFitsEightyColumnsAndEveryOptionIsDocumentedEverywhere) {
    TempFolder dir;
    const test_support::ProgramRun help = run_program({"--help"}, dir.str());
    ASSERT_EQ(help.status, 0);
    std::size_t start = 0;
    for (std::size_t end; (end = help.out.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(columns(help.out.substr(start, end - start)), 80u) << help.out.substr(start, end - start);

    const std::set<std::string> in_help = options_in(help.out, "\\n  (--[a-z-]+)");
    EXPECT_GE(in_help.size(), 20u);
    for (const char* wanted : {"--version", "--fullscreen", "--mute", "--verbose", "--headless", "--replay"})
        EXPECT_TRUE(in_help.count(wanted)) << wanted;
    // The manual page's items and the README's option table name the same options.
    const std::string manual = std::regex_replace(slurp(TA_SOURCE_DIR "/install/trail-arena.6"), std::regex("\\\\-"), "-");
    EXPECT_EQ(options_in(manual, "\\n\\.TP\\n\\.B[IR]? (--[a-z-]+)"), in_help);
    EXPECT_EQ(options_in(slurp(TA_SOURCE_DIR "/README.md"), "\\n\\| `(--[a-z-]+)"), in_help);

    const test_support::ProgramRun version = run_program({"--version"}, dir.str());
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(std::regex_match(version.out, std::regex("trail-arena [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version.out;
    EXPECT_EQ(version.err, "");
}

// One list of exit codes: --help prints it from the program's table, and the README's table says
// exactly the same, code for code.
TEST(Conventions, HelpAndTheReadmeListEveryExitCodeFromTheOneTable) {
    TempFolder dir;
    const test_support::ProgramRun help = run_program({"--help"}, dir.str());
    ASSERT_EQ(help.status, 0);
    const std::string said = std::regex_replace(help.out, std::regex("\n"), " ");
    std::vector<std::pair<int, std::string>> table;
    for (const auto& [exit, meaning] : platform::exit_meanings) {
        table.emplace_back(platform::code(exit), meaning);
        EXPECT_NE(said.find(std::to_string(platform::code(exit)) + " " + meaning), std::string::npos) << meaning;
    }
    std::vector<std::pair<int, std::string>> readme;
    const std::string text = slurp(TA_SOURCE_DIR "/README.md");
    const std::regex row(R"(\n\| ([0-9]+) \| ([^|\n]+) \|)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it)
        readme.emplace_back(std::stoi((*it)[1].str()), (*it)[2].str());
    EXPECT_EQ(readme, table);
}

TEST(Conventions, OptionsTakeTheirValueEitherWayAndAMissingOneIsSaidToBeMissing) {
    TempFolder dir;
    const std::string home = dir.file("home");
    const std::vector<std::string> env = {"HOME=" + home, "XDG_DATA_HOME=" + home + "/share"};
    const struct {
        std::vector<std::string> args;
        const char* message;
    } refused[] = {
        {{"--seed", "--data-dir", "x"}, "--seed needs a value"},
        {{"--headless", "--name"}, "--name needs a value"},
        {{"--data-dir", "--", "x"}, "--data-dir needs a value"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--frames="}, "--frames needs a positive whole number, got \"\""},
        {{"--seed=-3"}, "--seed needs a whole number, got \"-3\""},
        {{"--headless", "--", "MAP_1"}, "unknown argument \"MAP_1\""},
        {{"--headless", "MAP_1"}, "unknown argument \"MAP_1\""},
        {{"--versions"}, "unknown argument \"--versions\""},
    };
    for (const auto& c : refused) {
        const test_support::ProgramRun r = run_program(c.args, dir.str(), env);
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_NE(r.err.find("trail-arena: " + std::string(c.message) + "\n"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(home)) << "nothing is made before the arguments are all good";

    // "--name=value" and "--name value" are the same run; "--" may end the options.
    const test_support::ProgramRun spaced =
        run_program({"--headless", "--frames", "90", "--seed", "5", "--scene", "MAP_2", "--data-dir", dir.file("a"),
                     "--dump-state", dir.file("a.json")},
                    dir.str(), env);
    const test_support::ProgramRun joined =
        run_program({"--headless", "--frames=90", "--seed=5", "--scene=MAP_2", "--data-dir=" + dir.file("b"),
                     "--dump-state=" + dir.file("b.json"), "--"},
                    dir.str(), env);
    ASSERT_EQ(spaced.status, 0) << spaced.err;
    ASSERT_EQ(joined.status, 0) << joined.err;
    const auto a = nlohmann::json::parse(slurp(dir.file("a.json"))), b = nlohmann::json::parse(slurp(dir.file("b.json")));
    EXPECT_EQ(a["registry"], b["registry"]);
    EXPECT_EQ(a["frame"], 90);
    EXPECT_TRUE(fs::exists(dir.file("b/TobScore.dat")));
}

TEST(Conventions, TheDataFolderFollowsTheXdgRules) {
    TempFolder dir;
    const std::string home = dir.file("home"), work = dir.file("work");
    fs::create_directories(work);
    // A relative XDG_DATA_HOME is ignored: the folder is the one below HOME, never one in the
    // current folder.
    const test_support::ProgramRun relative =
        run_program({"--headless", "--frames", "2"}, dir.str(), {"HOME=" + home, "XDG_DATA_HOME=relative/share"},
                    TA_PROGRAM, work);
    ASSERT_EQ(relative.status, 0) << relative.err;
    EXPECT_TRUE(fs::exists(home + "/.local/share/trail-arena/TobScore.dat"));
    // Without HOME the absolute XDG_DATA_HOME still serves, and nothing lands in the current folder.
    const test_support::ProgramRun no_home =
        run_program({"--headless", "--frames", "2"}, dir.str(), {"HOME=", "XDG_DATA_HOME=" + dir.file("xdg")}, TA_PROGRAM,
                    work);
    ASSERT_EQ(no_home.status, 0) << no_home.err;
    EXPECT_TRUE(fs::exists(dir.file("xdg/trail-arena/TobScore.dat")));
    EXPECT_TRUE(fs::is_empty(work)) << "the current folder is left alone";
}

// The windowed program under a virtual X server, in a home of its own (data, config and pictures
// folders below `home`), with `actions` (xdotool commands, $w the window) once its window is up.
struct Desk {
    TempFolder dir{"ta-desk"};
    std::string home = dir.file("home");
    std::string data = home + "/.local/share/trail-arena";
    std::string config = home + "/.config/trail-arena";
    std::string pictures = home + "/Pictures";
    std::string err;

    Desk() {
        fs::create_directories(home + "/.config");
        std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n";
    }
    int run(const std::string& args, const std::string& actions = "") {
        const std::string game = std::string(TA_PROGRAM) + " --window 640x360 " + args;
        const std::string script =
            actions.empty() ? game
                            : game + " & p=$!; w=$(xdotool search --sync --onlyvisible --name \"Trail Arena\" | head -n 1); "
                                     "xdotool windowfocus --sync $w; sleep 0.5; " + actions + "; wait $p";
        const std::string cmd = "cd " + dir.str() + " && env HOME=" + home + " XDG_DATA_HOME=" + home + "/.local/share" +
                                " XDG_CONFIG_HOME=" + home + "/.config ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy " +
                                test_support::xvfb_run_command() + " sh -c '" + script + "' > " + dir.file("out.txt") +
                                " 2> " + dir.file("err.txt");
        const int status = std::system(cmd.c_str());
        err = slurp(dir.file("err.txt"));
        return status;
    }
    std::vector<fs::path> shots() const {
        std::vector<fs::path> found;
        std::error_code ec;
        for (auto it = fs::directory_iterator(pictures, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            found.push_back(it->path());
        return found;
    }
};

TEST(Conventions, WindowedSettingsMoveToTheConfigFolderAndTheLogGoesToAFile) {
    TA_NEED_WINDOW();
    Desk desk;
    // An earlier version kept the settings in the data folder: sound off.
    fs::create_directories(desk.data);
    std::ofstream(desk.data + "/settings.txt") << "muted=1\nhint_matches=3\n";
    ASSERT_EQ(desk.run("--frames 20 --dump-state " + desk.dir.file("s.json")), 0) << desk.err;
    EXPECT_FALSE(fs::exists(desk.data + "/settings.txt"));
    const std::string moved = slurp(desk.config + "/settings.txt");
    EXPECT_NE(moved.find("muted=1\n"), std::string::npos) << moved;
    EXPECT_NE(moved.find("window=640x360\n"), std::string::npos) << "saved there at the end: " << moved;
    EXPECT_EQ(nlohmann::json::parse(slurp(desk.dir.file("s.json")))["audio"]["muted"], true);

    // The log is in the data folder, as logged; the terminal gets none of it.
    const std::string log = slurp(desk.data + "/logs/trail-arena.log");
    EXPECT_NE(log.find("settings: moved to " + desk.config + "/settings.txt\n"), std::string::npos) << log;
    EXPECT_EQ(desk.err.find("settings:"), std::string::npos) << desk.err;
    EXPECT_EQ(desk.err.find(desk.data), std::string::npos) << desk.err;

    // --verbose: the terminal too; the last run's log is kept beside the new one.
    ASSERT_EQ(desk.run("--frames 5 --verbose"), 0) << desk.err;
    EXPECT_NE(desk.err.find("pacing to 60 Hz"), std::string::npos) << desk.err;
    EXPECT_EQ(slurp(desk.data + "/logs/trail-arena.log.1"), log);

    // --mute and --fullscreen hold for the run: nothing of them is remembered.
    std::ofstream(desk.config + "/settings.txt", std::ios::trunc) << "muted=0\nwindow=640x360\n";
    ASSERT_EQ(desk.run("--frames 20 --mute --fullscreen --dump-state " + desk.dir.file("m.json") + " --screenshot " +
                       desk.dir.file("full.png")),
              0)
        << desk.err;
    EXPECT_EQ(nlohmann::json::parse(slurp(desk.dir.file("m.json")))["audio"]["muted"], true);
    int w = 0, h = 0, channels = 0;
    ASSERT_TRUE(stbi_info(desk.dir.file("full.png").c_str(), &w, &h, &channels));
    EXPECT_EQ(w, 1280) << "the whole screen";
    EXPECT_EQ(h, 720);
    EXPECT_EQ(slurp(desk.config + "/settings.txt").find("muted=1"), std::string::npos);
    EXPECT_NE(slurp(desk.config + "/settings.txt").find("window=640x360"), std::string::npos);

    // With a data folder of its own a run keeps its settings there and never reads the player's.
    ASSERT_EQ(desk.run("--frames 5 --data-dir " + desk.dir.file("own")), 0) << desk.err;
    EXPECT_TRUE(fs::exists(desk.dir.file("own/settings.txt")));
    EXPECT_TRUE(fs::exists(desk.dir.file("own/logs/trail-arena.log")));
}

TEST(Conventions, F12SavesAScreenshotInThePicturesFolderButNotInAReplay) {
    TA_NEED_WINDOW();
    TA_NEED_COMMAND("xdotool");
    Desk desk;
    const std::string rec = desk.dir.file("run.bin");
    ASSERT_EQ(desk.run("--frames 150 --record " + rec, "xdotool key F12"), 0) << desk.err;
    const std::vector<fs::path> shots = desk.shots();
    ASSERT_EQ(shots.size(), 1u) << slurp(desk.data + "/logs/trail-arena.log");
    EXPECT_TRUE(std::regex_match(shots[0].filename().string(),
                                 std::regex("trail-arena-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}\\.png")))
        << shots[0];
    int w = 0, h = 0, channels = 0;
    ASSERT_TRUE(stbi_info(shots[0].c_str(), &w, &h, &channels));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    const std::string log = slurp(desk.data + "/logs/trail-arena.log");
    EXPECT_NE(log.find("screenshot saved to " + shots[0].string() + "\n"), std::string::npos) << log;

    // The recorded run replays as it was, and F12 during the replay takes no picture.
    ASSERT_EQ(desk.run("--replay " + rec, "xdotool key F12"), 0) << desk.err;
    EXPECT_EQ(desk.shots().size(), 1u);
}

}  // namespace
