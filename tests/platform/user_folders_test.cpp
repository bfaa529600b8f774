// The player's folders: XDG variables only count when they are absolute paths, and a missing HOME
// falls back to the account's home, never to the current folder.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/user_folders.h"
#include "support/temp_folder.h"

namespace {

// Sets or unsets variables for one test and puts the old values back.
class Env {
public:
    ~Env() {
        for (const auto& [name, value] : saved_) value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }
    void set(const std::string& name, const char* value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        value ? ::setenv(name.c_str(), value, 1) : ::unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

std::string account_home() { return ::getpwuid(::getuid())->pw_dir; }

TEST(UserFolders, XdgVariablesCountOnlyAsAbsolutePaths) {
    struct Case {
        const char* value;   // XDG_DATA_HOME and XDG_CONFIG_HOME
        const char* data;    // expected, "~" for HOME
        const char* config;
    } cases[] = {
        {nullptr, "~/.local/share", "~/.config"},
        {"", "~/.local/share", "~/.config"},
        {"relative/dir", "~/.local/share", "~/.config"},
        {"./dot", "~/.local/share", "~/.config"},
        {"/abs/xdg/", "/abs/xdg", "/abs/xdg"},
    };
    Env env;
    env.set("HOME", "/home/player");
    for (const Case& c : cases) {
        env.set("XDG_DATA_HOME", c.value);
        env.set("XDG_CONFIG_HOME", c.value);
        auto expand = [](std::string s) { return s[0] == '~' ? "/home/player" + s.substr(1) : s; };
        EXPECT_EQ(platform::data_home(), expand(c.data)) << (c.value ? c.value : "(unset)");
        EXPECT_EQ(platform::config_home(), expand(c.config)) << (c.value ? c.value : "(unset)");
    }
}

TEST(UserFolders, WithoutAUsableHomeTheAccountsHomeServes) {
    Env env;
    env.set("XDG_DATA_HOME", nullptr);
    for (const char* home : {static_cast<const char*>(nullptr), "", "not/absolute"}) {
        env.set("HOME", home);
        EXPECT_EQ(platform::home_folder(), account_home()) << (home ? home : "(unset)");
        EXPECT_EQ(platform::data_home(), account_home() + "/.local/share");
    }
}

TEST(UserFolders, PicturesFolderComesFromUserDirs) {
    test_support::TempFolder config;
    Env env;
    env.set("HOME", "/home/player");
    env.set("XDG_CONFIG_HOME", config.str().c_str());
    struct Case {
        const char* file;   // user-dirs.dirs, or null for none
        const char* expected;
    } cases[] = {
        {nullptr, ""},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/player/Pictures"},
        {"# from xdg-user-dirs-update\nXDG_PICTURES_DIR=\"/media/photos/\"\n", "/media/photos"},
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", ""},     // the home folder itself: no pictures folder
        {"XDG_PICTURES_DIR=\"Pictures\"\n", ""},   // neither $HOME nor absolute
        {"XDG_PICTURES_DIR=$HOME/Pictures\n", ""}, // not quoted
    };
    for (const Case& c : cases) {
        std::filesystem::remove(config.file("user-dirs.dirs"));
        if (c.file) std::ofstream(config.file("user-dirs.dirs")) << c.file;
        EXPECT_EQ(platform::pictures_folder(), c.expected) << (c.file ? c.file : "(no file)");
    }
}

}  // namespace
