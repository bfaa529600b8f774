// The settings file: its text form, what a damaged file gives, and crash-safe saving.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/settings.h"
#include "engine/core/log.h"
#include "platform/data_folder.h"
#include "platform/data_folder_files.h"
#include "support/temp_folder.h"

namespace {

using platform::Settings;

// Runs `what` while every rename of the data files fails as on a failing disk.
struct RenamesFail {
    template <class F>
    auto run(F what) {
        platform::FileCalls& calls = platform::file_calls();
        const platform::FileCalls real = calls;
        calls.rename = [](const char*, const char*) {
            errno = EIO;
            return -1;
        };
        auto result = what();
        calls = real;
        return result;
    }
};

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
    platform::set_persistent_data_path(dir.str());   // a folder this run may write
    const std::string path = dir.file("settings.txt");
    const Settings first{true, 1600, 900, 1};
    ASSERT_TRUE(platform::save_settings(path, first));
    EXPECT_EQ(platform::load_settings(path), first);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary left behind";

    // The disk refuses the rename: the old settings stay whole.
    engine::LogCapture log;
    const bool saved = RenamesFail().run([&] { return platform::save_settings(path, Settings{}); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(read(path), platform::format_settings(first));
    // Into a folder that is not there.
    EXPECT_FALSE(platform::save_settings(dir.file("missing/settings.txt"), first));
}

}  // namespace

namespace {

// Settings live in the config folder, except for a run given its own data folder; an earlier
// version's file in the data folder moves there once, and nothing is ever lost on the way.
class SettingsPlace : public ::testing::Test {
protected:
    void SetUp() override {
        old_config_ = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        ::setenv("XDG_CONFIG_HOME", (root.path() / "config").c_str(), 1);
        std::filesystem::create_directories(data);
        old_data_ = platform::persistent_data_path();
        old_writable_ = platform::data_folder_writable();
        platform::set_persistent_data_path(data, true);
    }
    void TearDown() override {
        ::setenv("XDG_CONFIG_HOME", old_config_.c_str(), 1);
        platform::set_persistent_data_path(old_data_, old_writable_);
    }

    test_support::TempFolder root;
    const std::string data = root.file("data");
    const std::string old_file = data + "/settings.txt";
    const std::string config_file = root.file("config/trail-arena/settings.txt");
    std::string old_config_;
    std::string old_data_;
    bool old_writable_ = false;
};

TEST_F(SettingsPlace, AnOwnDataFolderKeepsItsSettingsAndNeverReadsThePlayers) {
    std::ofstream(old_file) << "muted=1\n";
    EXPECT_EQ(platform::settings_path(true), old_file);
    EXPECT_FALSE(std::filesystem::exists(root.file("config"))) << "the config folder is not even made";
    EXPECT_EQ(read(old_file), "muted=1\n");
}

TEST_F(SettingsPlace, TheDataFoldersFileMovesToTheConfigFolderOnce) {
    std::ofstream(old_file) << "muted=1\nwindow=1600x900\n";
    engine::LogCapture log;
    EXPECT_EQ(platform::settings_path(false), config_file);
    EXPECT_EQ(read(config_file), "muted=1\nwindow=1600x900\n");
    EXPECT_FALSE(std::filesystem::exists(old_file));
    EXPECT_TRUE(log.contains("settings: moved to " + config_file));

    // Later starts use it as it is; a data-folder file that turns up again is left alone.
    std::ofstream(old_file) << "muted=0\n";
    EXPECT_EQ(platform::settings_path(false), config_file);
    EXPECT_EQ(read(config_file), "muted=1\nwindow=1600x900\n");
    EXPECT_EQ(read(old_file), "muted=0\n");
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(SettingsPlace, AMoveThatFailsLosesNothing) {
    std::ofstream(old_file) << "muted=1\n";
    // The rename of the new copy fails: the old file stays and this run keeps using it.
    engine::LogCapture log;
    const std::string chosen = RenamesFail().run([] { return platform::settings_path(false); });
    EXPECT_EQ(chosen, old_file);
    EXPECT_EQ(read(old_file), "muted=1\n");
    EXPECT_FALSE(std::filesystem::exists(config_file));
    EXPECT_EQ(log.lines().size(), 1u);

    // A data folder this run may not write is not moved out of.
    platform::set_persistent_data_path(data, false);
    EXPECT_EQ(platform::settings_path(false), old_file);
    EXPECT_EQ(read(old_file), "muted=1\n");
}

}  // namespace
