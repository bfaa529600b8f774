// The program itself: command line, exit codes and the state snapshot.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "profile/single_value_file.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace {

// Starts the program through the shell and judges it by exit code, printed text, JSON snapshot and
// the profile files in its data folder. A typical test makes a temporary folder, writes any
// profile files it needs, calls run, which returns only when the program has ended, then reads the
// results back and removes the folder. Tests share no state, so each can run alone. Preparation
// has to come before run, because the program gets nothing from the test but its command line, the
// files and the locks or limits set around it.
struct RunResult {
    int status = -1;
    std::string output;  // stdout and stderr
};

// The arguments go to the shell as they are, so it splits them at spaces and expands
// substitutions; the test of raw names relies on that. A program that cannot be started or is
// ended by a signal gives -1, which no normal exit code (0 to 255) can equal.
RunResult run(const std::string& args) {
    RunResult r;
    const std::string cmd = std::string(TA_PROGRAM) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    // Reading to the end comes first: a program with more output than the pipe holds would block
    // on its write while pclose waits for it.
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

fs::path temp_dir() {
    // The random suffix keeps test processes running side by side out of each other's folders.
    fs::path d = fs::temp_directory_path() / ("ta-program-" + std::to_string(std::random_device{}()));
    fs::create_directories(d);
    return d;
}

TEST(Program, BadArgumentsSayWhatIsWrongAndFail) {
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"--bogus", "unknown argument \"--bogus\""},
        {"--frames", "--frames needs a value"},
        {"--frames 0", "--frames needs a positive whole number"},
        {"--frames ten", "--frames needs a positive whole number"},
        {"--seed -3", "--seed needs a whole number"},
        {"--window 12x", "--window needs WIDTHxHEIGHT"},
        {"--screenshot shot.jpg", "--screenshot needs a file name ending in .png"},
        {"--bonus", "--bonus only works with --autoplay"},
        {"--headless --frames 2 --scene Nowhere", "unknown scene \"Nowhere\""},
    };
    for (const auto& c : cases) {
        const RunResult r = run(c.args);
        EXPECT_NE(r.status, 0) << c.args;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << " printed: " << r.output;
    }
}

TEST(Program, UnusableDataFolderFailsClearly) {
    const fs::path dir = temp_dir();
    const fs::path file = dir / "not-a-folder";
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // program starts. A regular file at that path cannot serve as a folder or be created as one.
    std::ofstream(file) << "x";
    const RunResult r = run("--headless --frames 2 --data-dir " + file.string());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("data folder"), std::string::npos) << r.output;
    fs::remove_all(dir);
}

TEST(Program, HeadlessRunWritesAStateSnapshot) {
    const fs::path dir = temp_dir();
    const fs::path state = dir / "s.json";
    const RunResult r = run("--headless --frames 120 --seed 7 --scene MAP_1 --data-dir " + (dir / "data").string() +
                      " --dump-state " + state.string());
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream in(state);
    // With exceptions off, broken JSON gives a discarded value, which the next line turns into an
    // ordinary test failure.
    const nlohmann::json s = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(s.is_discarded());
    EXPECT_EQ(s["frame"], 120);
    // 120 frames in 2.0 seconds means a fixed step of 1/60 second; the tolerance absorbs the
    // rounding of many small additions.
    EXPECT_NEAR(s["time"].get<double>(), 2.0, 1e-3);
    EXPECT_EQ(s["scenes"], nlohmann::json::array({"MAP_1", "GAME_MENU"}));
    EXPECT_EQ(s["statics"]["GAME_SUPER.Play_YN"], true);
    EXPECT_EQ(s["registry"].size(), 12u);
    EXPECT_TRUE(s["profile"].contains("Total_Score"));
    int leaders = 0;
    for (const auto& o : s["objects"]) {
        // The keys are checked before they are used below, since operator[] on a const JSON object
        // requires the key to exist.
        for (const char* key : {"id", "name", "tag", "active", "active_in_hierarchy", "scene", "parent", "position",
                                "scale", "components"})
            ASSERT_TRUE(o.contains(key)) << key;
        // Only objects without a parent count, so a Player component further down a hierarchy does
        // not raise the number.
        if (o["components"].contains("Player") && o["parent"].is_null()) ++leaders;
    }
    EXPECT_GE(leaders, 12);
    fs::remove_all(dir);
}

TEST(Program, SameSeedReplaysTheSameMatch) {
    const fs::path dir = temp_dir();
    std::string registries[2];
    // Both runs use the same data folder, so the second starts with whatever the first left there,
    // and the registry must still come out the same.
    for (int i = 0; i < 2; ++i) {
        const fs::path state = dir / ("s" + std::to_string(i) + ".json");
        const RunResult r = run("--headless --frames 900 --seed 11 --scene MAP_4 --data-dir " + (dir / "data").string() +
                          " --dump-state " + state.string());
        ASSERT_EQ(r.status, 0) << r.output;
        std::ifstream in(state);
        // Object keys are kept sorted, so equal registries give equal text and can be compared as
        // strings.
        registries[i] = nlohmann::json::parse(in)["registry"].dump();
    }
    EXPECT_EQ(registries[0], registries[1]);
    fs::remove_all(dir);
}

// The value an integer profile file holds (-1 when it holds none).
int32_t stored_int(const fs::path& file) {
    const auto v = profile::read_int32_file(test_support::read_bytes(file.string()));
    return v ? *v.value : -1;
}

nlohmann::json dumped_profile(const fs::path& state) {
    std::ifstream in(state);
    // Invalid JSON throws here, which the test framework reports as a failure of the calling test.
    return nlohmann::json::parse(in)["profile"];
}

// Whatever scene the program starts in, the stored profile is loaded before anything saves.
TEST(Program, EveryStartSceneLoadsTheStoredProfile) {
    for (const char* scene : {"MAP_1", "MAP_3", "Store", "Demo", "Main"}) {
        SCOPED_TRACE(scene);
        // A fresh folder for each scene, so what one run saves cannot stand in for what the next
        // should load.
        const fs::path dir = temp_dir();
        fs::create_directories(dir / "data");
        test_support::write_bytes((dir / "data/Total_Score.dat").string(), profile::encode_int32_file(10000));
        test_support::write_bytes((dir / "data/TobScore.dat").string(), profile::encode_int32_file(300));
        test_support::write_bytes((dir / "data/PlayerName.dat").string(), *profile::encode_string_file("Bob").value);
        const RunResult r = run(std::string("--headless --frames 20 --scene ") + scene + " --data-dir " +
                                (dir / "data").string() + " --dump-state " + (dir / "s.json").string());
        ASSERT_EQ(r.status, 0) << r.output;
        const nlohmann::json p = dumped_profile(dir / "s.json");
        // Three distinct values show that no field was left at a default or filled from the wrong
        // file; TobScore.dat is the one that appears as TopScore.
        EXPECT_EQ(p["Total_Score"], 10000);
        EXPECT_EQ(p["TopScore"], 300);
        EXPECT_EQ(p["Real_Player_name"], "Bob");
        fs::remove_all(dir);
    }
}

// A whole match started in an arena credits its score on top of the stored total.
TEST(Program, AMatchStartedInAnArenaAddsToTheStoredTotal) {
    const fs::path dir = temp_dir();
    fs::create_directories(dir / "data");
    test_support::write_bytes((dir / "data/Total_Score.dat").string(), profile::encode_int32_file(10000));
    const RunResult r = run("--headless --autoplay --seed 5 --scene MAP_2 --data-dir " + (dir / "data").string());
    ASSERT_EQ(r.status, 0) << r.output;
    const auto at = r.output.find("Your Score : ");
    ASSERT_NE(at, std::string::npos) << r.output;
    // The label is 13 characters long, and stoi stops at the first character after the digits:
    // "Your Score : 250" gives 250, so the file must hold 10250. The check above matters, because
    // adding 13 to npos would wrap around to 12.
    const int score = std::stoi(r.output.substr(at + 13));
    EXPECT_EQ(stored_int(dir / "data/Total_Score.dat"), 10000 + score);
    fs::remove_all(dir);
}

// A second program on a folder in use says so and leaves before it reads or writes anything.
TEST(Program, AFolderInUseIsRefused) {
    const fs::path dir = temp_dir();
    // The test holds the lock through its own descriptor for the whole run. Opening with O_CREAT
    // also makes the file, the one entry counted below.
    const int held = ::open((dir / ".lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const RunResult r = run("--headless --autoplay --seed 1 --data-dir " + dir.string());
    EXPECT_EQ(r.status, 8);
    EXPECT_NE(r.output.find("data folder " + dir.string() + " is in use by another program"), std::string::npos) << r.output;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1) << "only the lock file";
    ::close(held);
    fs::remove_all(dir);
}

// The disk fills: the result is still printed, the log says which save failed and autoplay fails.
TEST(Program, AFailedSaveEndsAutoplayWithItsOwnCode) {
    const fs::path dir = temp_dir();
    RunResult r;
    {
        // The limit lives only inside this block, so it covers the program started here and is
        // gone before the checks and later tests.
        test_support::FileSizeLimit full(40);  // room for the name file (30 bytes), none for the 54-byte ones
        r = run("--headless --autoplay --seed 3 --data-dir " + dir.string());
    }
    EXPECT_EQ(r.status, 7) << r.output;
    EXPECT_NE(r.output.find("result: "), std::string::npos) << r.output;
    // "File too large" is the system's text for EFBIG, the error for a write past the process's
    // file size limit.
    EXPECT_NE(r.output.find("cannot save " + (dir / "Total_Score.dat").string() + ": File too large"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "Total_Score.dat"));
    fs::remove_all(dir);
}

bool has_raw_controls(const std::string& out) {
    for (const char ch : out) {
        const auto b = static_cast<unsigned char>(ch);
        // Compared as unsigned, because where char is signed the UTF-8 bytes from 0x80 up would be
        // negative and pass for controls. 0xFF never occurs in valid UTF-8, so finding it means a
        // raw byte got through.
        if ((b < 0x20 && ch != '\n') || b == 0x7F || b == 0xFF) return true;
    }
    return false;
}

// Typed controls and bytes that are not UTF-8 never reach the name; a stored name holding
// controls is printed escaped; the state snapshot is always written.
TEST(Program, NamesNeverReachTheTerminalRawAndTheSnapshotIsWritten) {
    const fs::path dir = temp_dir();
    // The shell's printf turns the octal escapes into real bytes: ESC, BEL, carriage return and
    // 0xFF. Those four are dropped, while "[31m" stays because without ESC it is plain text.
    RunResult r = run("--headless --autoplay --seed 4 --name \"$(printf 'Bo\\033[31mb\\007\\r\\377')\" --data-dir " +
                      (dir / "a").string() + " --dump-state " + (dir / "a.json").string());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(has_raw_controls(r.output)) << r.output;
    EXPECT_NE(r.output.find("# Bo[31mb\n"), std::string::npos) << r.output;
    EXPECT_EQ(dumped_profile(dir / "a.json")["Real_Player_name"], "Bo[31mb");

    fs::create_directories(dir / "b");
    test_support::write_bytes((dir / "b/PlayerName.dat").string(), *profile::encode_string_file("X\x1B]0;t\x07").value);
    r = run("--headless --autoplay --seed 4 --data-dir " + (dir / "b").string() + " --dump-state " + (dir / "b.json").string());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(has_raw_controls(r.output)) << r.output;
    // The output shows each control as a visible backslash, x and two hex digits, while the
    // snapshot checked next keeps the original bytes.
    EXPECT_NE(r.output.find("# X\\x1B]0;t\\x07\n"), std::string::npos) << r.output;
    EXPECT_EQ(dumped_profile(dir / "b.json")["Real_Player_name"], "X\x1B]0;t\x07");
    fs::remove_all(dir);
}

// Autoplay from the store chooses a free skin and plays a match from the menu; from the demo it
// flies and ends. The frame budget only stops a run that would never end.
TEST(Program, AutoplayEndsFromTheStoreAndFromTheDemo) {
    const struct {
        const char* scene;
        const char* printed;
        // The number selectplayer.dat must hold afterwards: 2 once autoplay has chosen in the
        // store, 1 after the demo.
        int32_t skin;
    } cases[] = {{"Store", "result: ", 2}, {"Demo", "demo: flew ", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        const fs::path dir = temp_dir();
        const RunResult r = run(std::string("--headless --autoplay --frames 20000 --seed 9 --scene ") + c.scene +
                                " --data-dir " + dir.string());
        // A failed expectation does not leave the loop, so the folder is still removed and the
        // other scene still runs.
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find(c.printed), std::string::npos) << r.output;
        EXPECT_EQ(stored_int(dir / "selectplayer.dat"), c.skin);
        fs::remove_all(dir);
    }
}

}  // namespace
