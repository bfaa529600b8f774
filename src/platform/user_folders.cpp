/*
 * Works out the player's folders from environment variables, with the password database and fixed
 * subfolders of home as fallbacks. An empty string means "unknown" and is passed on from step to
 * step, so callers must test for it before appending a name. No folder is created or checked for
 * existence.
 */
#include "platform/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string_view>

namespace platform {

namespace {

std::string absolute_env(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return {};
    // Trailing slashes are cut so that "/name" can be appended: "/data//" becomes "/data", while
    // "/" alone stays.
    std::string path = value;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string below_home(const char* variable, const char* fallback) {
    if (std::string own = absolute_env(variable); !own.empty()) return own;
    const std::string home = home_folder();
    return home.empty() ? std::string() : home + fallback;
}

}  // namespace

std::string home_folder() {
    if (std::string home = absolute_env("HOME"); !home.empty()) return home;
    // A session without HOME (a service, `env -i`): the account's home, never the current folder.
    const struct passwd* entry = ::getpwuid(::getuid());
    if (!entry || !entry->pw_dir || entry->pw_dir[0] != '/') return {};
    return entry->pw_dir;
}

std::string data_home() { return below_home("XDG_DATA_HOME", "/.local/share"); }

std::string config_home() { return below_home("XDG_CONFIG_HOME", "/.config"); }

std::string pictures_folder() {
    const std::string config = config_home();
    const std::string home = home_folder();
    if (config.empty()) return {};
    // Lines of the form XDG_PICTURES_DIR="$HOME/Pictures" or XDG_PICTURES_DIR="/absolute/path".
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line, found;
    constexpr std::string_view key = "XDG_PICTURES_DIR=\"";
    while (std::getline(in, line)) {
        // The size test demands a character after the key's own opening quote, which would
        // otherwise pass for the closing one.
        if (!line.starts_with(key) || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.starts_with("$HOME")) {
            if (home.empty()) continue;
            // Drops the five characters of "$HOME": with home "/home/u", "$HOME/Pictures" becomes
            // "/home/u/Pictures".
            value = home + value.substr(5);
        }
        if (value.empty() || value[0] != '/') continue;
        // The search goes on, so the last usable line wins.
        found = value;
    }
    while (found.size() > 1 && found.back() == '/') found.pop_back();
    // Compared after the slashes are cut, so "$HOME/" also counts as the home folder and gives an
    // empty result.
    return found == home ? std::string() : found;
}

}  // namespace platform
