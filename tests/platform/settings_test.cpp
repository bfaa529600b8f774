// The settings file: its text form, what a damaged file gives, and crash-safe saving.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/settings.h"
#include "engine/core/log.h"
#include "platform/data_folder_files.h"
#include "support/temp_folder.h"

namespace {

using platform::Settings;

std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Settings, TextFormRoundTrips) {
    for (const Settings s : {Settings{}, Settings{true, 720, 1280, 2}, Settings{false, 2560, 1080, 3, false}}) {
        EXPECT_EQ(platform::parse_settings(platform::format_settings(s)), s) << platform::format_settings(s);
    }
    EXPECT_EQ(platform::format_settings(Settings{true, 800, 600, 1}),
              "# Trail Arena settings\nmuted=1\nwindow=800x600\nhint_matches=1\nmusic=1\n");
}

TEST(Settings, LinesThatDoNotParseKeepTheirDefaultAndAreLogged) {
    const struct {
        const char* text;
        Settings expected;
        bool logged;
    } cases[] = {
        {"", {}, false},
        {"muted=1\r\nwindow=1024x768\r\n", {true, 1024, 768, 0}, false},
        {"# comment\n\nhint_matches=2", {false, 0, 0, 2}, false},
        {"volume=11\nmuted=1\n", {true, 0, 0, 0}, false},          // a key of a later version
        {"muted=yes\nhint_matches=1\n", {false, 0, 0, 1}, true},
        {"music=0\n", {false, 0, 0, 0, false}, false},
        {"music=off\nmuted=1\n", {true, 0, 0, 0, true}, true},
        {"window=12x9000000\nmuted=1\n", {true, 0, 0, 0}, true},  // out of the window's bounds
        {"window=800\n", {}, true},
        {"hint_matches=-1\n", {}, true},
        {"hint_matches=99999999999999\n", {}, true},
        {"garbage without equals\nmuted=1\n", {true, 0, 0, 0}, true},
        {"\x00\xff\xfe=\x01\n", {}, false},
    };
    for (const auto& c : cases) {
        engine::LogCapture log;
        EXPECT_EQ(platform::parse_settings(c.text), c.expected) << c.text;
        EXPECT_EQ(!log.lines().empty(), c.logged) << c.text;
    }
}

TEST(Settings, AMissingOrUnreadableFileGivesTheDefaults) {
    test_support::TempFolder dir;
    engine::LogCapture log;
    EXPECT_EQ(platform::load_settings(dir.file("settings.txt")), Settings{});
    EXPECT_TRUE(log.contains("settings: no settings file yet, defaults used"));
    // A folder where the file should be cannot be read as one.
    std::filesystem::create_directory(dir.file("folder.txt"));
    EXPECT_EQ(platform::load_settings(dir.file("folder.txt")), Settings{});
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST(Settings, SavedFileLoadsBackAndAFailedSaveKeepsTheOldFile) {
    test_support::TempFolder dir;
    const std::string path = dir.file("settings.txt");
    const Settings first{true, 1600, 900, 1};
    ASSERT_TRUE(platform::save_settings(path, first));
    EXPECT_EQ(platform::load_settings(path), first);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary left behind";

    // The disk refuses the rename: the old settings stay whole.
    platform::FileCalls& calls = platform::file_calls();
    const platform::FileCalls real = calls;
    calls.rename = [](const char*, const char*) {
        errno = EIO;
        return -1;
    };
    engine::LogCapture log;
    const bool saved = platform::save_settings(path, Settings{});
    calls = real;
    EXPECT_FALSE(saved);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(read(path), platform::format_settings(first));
    // Into a folder that is not there.
    EXPECT_FALSE(platform::save_settings(dir.file("missing/settings.txt"), first));
}

}  // namespace
