// `cmake --install` into a temporary prefix: the standard layout, a desktop entry, icons of every
// size, and a program that finds its own data from any folder, even after the tree is moved.
#include <gtest/gtest.h>

#include <algorithm>

#include <stb/stb_image.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/program_run.h"
#include "support/temp_folder.h"
#include "support/window_skip.h"
#include "support/x_server.h"

namespace fs = std::filesystem;
using test_support::run_program;
using test_support::slurp;

namespace {

// The build installed into `prefix`; false (and the test failed) when the install failed.
bool install_into(const test_support::TempFolder& root, const fs::path& prefix) {
    const test_support::ProgramRun installed =
        run_program({"--install", TA_BINARY_DIR, "--prefix", prefix.string()}, root.str(), {}, TA_CMAKE);
    EXPECT_EQ(installed.status, 0) << installed.out << installed.err;
    return installed.status == 0;
}

TEST(Install, TheInstalledProgramPlaysAWholeMatchFromAnyFolder) {
    test_support::TempFolder root("ta-install");
    const fs::path first = root.path() / "prefix";
    ASSERT_TRUE(install_into(root, first));

    // Moved as a whole: the program looks beside itself, not where it was first put.
    const fs::path prefix = root.path() / "moved";
    fs::rename(first, prefix);
    const fs::path data = prefix / "share/trail-arena";
    for (const char* f : {"bin/trail-arena", "share/applications/trail-arena.desktop", "share/man/man6/trail-arena.6.gz",
                          "share/doc/trail-arena/LICENSE", "share/doc/trail-arena/NOTICE"})
        EXPECT_TRUE(fs::is_regular_file(prefix / f)) << f;
    // The bundled font travels with its licence.
    EXPECT_TRUE(fs::is_regular_file(data / "fonts/NanumGothic.ttf"));
    EXPECT_NE(slurp((data / "fonts/OFL.txt").string()).find("SIL OPEN FONT LICENSE"), std::string::npos);
    EXPECT_NE(slurp((prefix / "share/doc/trail-arena/NOTICE").string()).find("SIL OPEN FONT LICENSE"), std::string::npos);
    int metainfo = 0;
    for (const auto& entry : fs::directory_iterator(prefix / "share/metainfo"))
        metainfo += entry.path().string().ends_with(".metainfo.xml") &&
                    slurp(entry.path().string()).find("<launchable type=\"desktop-id\">trail-arena.desktop<") != std::string::npos;
    EXPECT_EQ(metainfo, 1) << "one AppStream entry that launches the desktop entry";
    for (int n = 1; n <= 4; ++n) {
        const std::string scene = "MAP_" + std::to_string(n);
        EXPECT_TRUE(fs::is_regular_file(data / "arenas" / (scene + ".json"))) << scene;
        EXPECT_TRUE(fs::is_regular_file(data / "nav" / (scene + ".navmesh"))) << scene;
    }
    const std::string desktop = slurp((prefix / "share/applications/trail-arena.desktop").string());
    for (const char* line : {"[Desktop Entry]", "\nType=Application\n", "\nExec=trail-arena\n", "\nIcon=trail-arena\n"})
        EXPECT_NE(desktop.find(line), std::string::npos) << line;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string s = std::to_string(size);
        const fs::path icon = prefix / "share/icons/hicolor" / (s + "x" + s) / "apps/trail-arena.png";
        int w = 0, h = 0, channels = 0;
        ASSERT_TRUE(stbi_info(icon.string().c_str(), &w, &h, &channels)) << icon;
        EXPECT_EQ(w, size);
        EXPECT_EQ(h, size);
        EXPECT_EQ(channels, 4) << "an icon with a transparent surround";
    }

    const fs::path elsewhere = root.path() / "elsewhere";
    fs::create_directories(elsewhere);
    const std::string program = (prefix / "bin/trail-arena").string();
    const test_support::ProgramRun match =
        run_program({"--headless", "--autoplay", "--seed", "11", "--data-dir", "data"}, root.str(), {}, program,
                    elsewhere.string());
    ASSERT_EQ(match.status, 0) << match.err;
    EXPECT_NE(match.out.find("result: "), std::string::npos) << match.out;
    EXPECT_NE(match.out.find("\n12) "), std::string::npos) << "twelve teams in the standings: " << match.out;
    EXPECT_EQ(match.err.find("built at load"), std::string::npos) << "the installed bake serves: " << match.err;
    EXPECT_TRUE(fs::is_regular_file(elsewhere / "data/TobScore.dat"));

    // The Debian layout, reached through a symlink: games/ beside share/games/trail-arena.
    const fs::path debian = root.path() / "debian";
    fs::create_directories(debian / "share/games");
    fs::create_directories(root.path() / "links");
    fs::copy(prefix / "bin", debian / "games", fs::copy_options::recursive);
    fs::copy(data, debian / "share/games/trail-arena", fs::copy_options::recursive);
    fs::create_symlink(debian / "games/trail-arena", root.path() / "links/trail-arena");
    const fs::path games_arena = debian / "share/games/trail-arena/arenas/MAP_3.json";
    std::ofstream(games_arena, std::ios::trunc) << "{";
    const test_support::ProgramRun games =
        run_program({"--headless", "--scene", "MAP_3", "--frames", "3", "--data-dir", "data"}, root.str(), {},
                    (root.path() / "links/trail-arena").string(), elsewhere.string());
    EXPECT_NE(games.err.find(games_arena.string()), std::string::npos) << "reads the arenas beside games/: " << games.err;

    // The arenas it plays are the installed ones.
    std::ofstream(data / "arenas/MAP_2.json", std::ios::trunc) << "{";
    const test_support::ProgramRun broken =
        run_program({"--headless", "--scene", "MAP_2", "--frames", "3", "--data-dir", "data"}, root.str(), {}, program,
                    elsewhere.string());
    EXPECT_NE(broken.err.find((data / "arenas/MAP_2.json").string()), std::string::npos) << broken.err;

    // A match whose arena cannot be read ends the unwatched run with the file named, instead of
    // going round between the menu and the failed load.
    for (int n = 1; n <= 4; ++n) std::ofstream(data / "arenas" / ("MAP_" + std::to_string(n) + ".json"), std::ios::trunc) << "{";
    const test_support::ProgramRun unplayable =
        run_program({"--headless", "--autoplay", "--seed", "3", "--data-dir", "data"}, root.str(), {}, program,
                    elsewhere.string());
    EXPECT_EQ(unplayable.status, 9) << unplayable.err;
    EXPECT_NE(unplayable.err.find("trail-arena: cannot load scene MAP_"), std::string::npos) << unplayable.err;
    EXPECT_NE(unplayable.err.find((data / "arenas").string()), std::string::npos) << unplayable.err;
    EXPECT_LT(std::count(unplayable.err.begin(), unplayable.err.end(), '\n'), 200) << "no loop";

    // Without its arenas at all it says where it looked and stops before anything else.
    for (int n = 1; n <= 4; ++n) fs::remove(data / "arenas" / ("MAP_" + std::to_string(n) + ".json"));
    const test_support::ProgramRun bare =
        run_program({"--headless", "--autoplay", "--seed", "3", "--data-dir", "bare-data"}, root.str(), {}, program,
                    elsewhere.string());
    EXPECT_EQ(bare.status, 9);
    EXPECT_NE(bare.err.find("the game's data is missing"), std::string::npos) << bare.err;
    EXPECT_NE(bare.err.find((data / "arenas").string()), std::string::npos) << bare.err;
    EXPECT_FALSE(fs::exists(elsewhere / "bare-data")) << "stopped before the data folder";
    // So does a windowed start, before any window (none can open here).
    const test_support::ProgramRun bare_window = run_program({"--frames", "2", "--data-dir", "bare-data"}, root.str(),
                                                             {"DISPLAY=", "WAYLAND_DISPLAY="}, program, elsewhere.string());
    EXPECT_EQ(bare_window.status, 9) << bare_window.err;
    EXPECT_NE(bare_window.err.find((data / "arenas").string()), std::string::npos) << bare_window.err;
    EXPECT_FALSE(fs::exists(elsewhere / "bare-data"));
}

// The installed font is the game's own: a copy there that cannot be used stops a windowed start
// before anything else, with the file named on stderr (and in a message box where a display can
// show one, none here), instead of a window of blank buttons; a headless run draws no text and plays on.
TEST(Install, AnUnusableFontStopsAWindowedStartAndSaysWhichFile) {
    test_support::TempFolder root("ta-install-font");
    const fs::path prefix = root.path() / "prefix";
    ASSERT_TRUE(install_into(root, prefix));
    const fs::path font = prefix / "share/trail-arena/fonts/NanumGothic.ttf";
    const std::string program = (prefix / "bin/trail-arena").string();
    const auto text = [&](std::string bytes) { return [&font, bytes] { std::ofstream(font, std::ios::binary) << bytes; }; };
    const struct {
        const char* name;
        std::function<void()> plant;
        const char* says;
    } cases[] = {
        {"not a font", text(std::string(2000, 'x')), "is not a TrueType font"},
        {"empty", text(""), "is not a TrueType font"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(font.c_str(), 0644), 0); }, "not a regular file"},
        {"a folder", [&] { fs::create_directory(font); }, "not a regular file"},
        {"40 MB",
         [&] {
             text("")();
             fs::resize_file(font, std::uintmax_t{40} << 20);
         },
         "larger than"},
        {"a dangling link", [&] { fs::create_symlink(root.path() / "nowhere.ttf", font); }, "missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(font);
        c.plant();
        const fs::path data = root.path() / "data";
        const test_support::ProgramRun r = run_program({"--frames", "2", "--data-dir", data.string()}, root.str(),
                                                       {"DISPLAY=", "WAYLAND_DISPLAY="}, program);
        EXPECT_EQ(r.status, 9) << r.err;
        EXPECT_NE(r.err.find("trail-arena: the game's data is broken: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(font.string()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(data)) << "stopped before the data folder";
    }
    const test_support::ProgramRun headless =
        run_program({"--headless", "--frames", "2", "--data-dir", (root.path() / "data").string()}, root.str(), {}, program);
    EXPECT_EQ(headless.status, 0) << headless.err;
}

// The program hands a windowed run to the window program installed beside it; without that one a
// windowed start stops at once, naming where it looked, before any data folder, and headless runs
// play on.
TEST(Install, WithoutItsWindowProgramAWindowedStartSaysSoAndHeadlessPlaysOn) {
    test_support::TempFolder root("ta-install-window");
    const fs::path prefix = root.path() / "prefix";
    ASSERT_TRUE(install_into(root, prefix));
    const fs::path window = prefix / "libexec/trail-arena/trail-arena-window";
    ASSERT_TRUE(fs::is_regular_file(window));
    fs::remove(window);
    const std::string program = (prefix / "bin/trail-arena").string();
    const fs::path data = root.path() / "data";
    const test_support::ProgramRun windowed =
        run_program({"--frames", "2", "--data-dir", data.string()}, root.str(), {"DISPLAY=", "WAYLAND_DISPLAY="}, program);
    EXPECT_EQ(windowed.status, 5) << windowed.err;
    EXPECT_NE(windowed.err.find("window program is missing"), std::string::npos) << windowed.err;
    EXPECT_NE(windowed.err.find(window.string()), std::string::npos) << windowed.err;
    EXPECT_FALSE(fs::exists(data)) << "stopped before the data folder";
    const test_support::ProgramRun headless =
        run_program({"--headless", "--frames", "2", "--data-dir", data.string()}, root.str(), {}, program);
    EXPECT_EQ(headless.status, 0) << headless.err;
    const test_support::ProgramRun help = run_program({"--help"}, root.str(), {}, program);
    EXPECT_EQ(help.status, 0) << help.err;
}

// On a desktop the same error is a box of its own that the player closes; the program then ends.
TEST(Install, AnUnusableFontIsSaidInABoxThePlayerCloses) {
    TA_NEED_WINDOW();
    TA_NEED_COMMAND("xdotool");
    test_support::TempFolder root("ta-install-box");
    const fs::path prefix = root.path() / "prefix";
    ASSERT_TRUE(install_into(root, prefix));
    std::ofstream(prefix / "share/trail-arena/fonts/NanumGothic.ttf") << "not a font";
    std::ofstream(root.path() / "run.sh")
        << (prefix / "bin/trail-arena").string() << " --frames 2 --data-dir " << (root.path() / "data").string() << " &\n"
        << "p=$!\n"
        // The box is the only window on this display besides the root (listed first); a key pressed
        // before it listens is lost, so Return is pressed until the program has gone.
        << "w=; i=0; while [ -z \"$w\" ] && [ $i -lt 300 ]; do w=$(xdotool search --all --maxdepth 1 --class '' | sed -n 2p); "
           "sleep 0.1; i=$((i+1)); done\n"
        << "i=0; while kill -0 $p 2>/dev/null && [ $i -lt 100 ]; do xdotool key --window \"$w\" Return; sleep 0.2; i=$((i+1)); done\n"
        << "echo \"box window: ${w:-none}, Return pressed $i times\"\n"
        << "wait $p\n";
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 timeout -s KILL 60 " + test_support::xvfb_run_command() + " sh " +
                            (root.path() / "run.sh").string() + " > " + (root.path() / "log.txt").string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    const std::string log = slurp((root.path() / "log.txt").string());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << log;
    EXPECT_NE(log.find("is not a TrueType font"), std::string::npos) << log;
    EXPECT_EQ(log.find("no message box"), std::string::npos) << "the box was shown: " << log;
}

}  // namespace
