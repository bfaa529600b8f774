// Linked into every game test program: before any test runs, HOME and the XDG folders point into a
// fresh temporary folder, so nothing a test does or a program it starts does (a default data
// folder, its lock) lands in the real home of whoever runs the tests, and two runs never share one.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace {

class IsolatedHome {
public:
    IsolatedHome() {
        set("HOME", "home");
        set("XDG_DATA_HOME", "home/.local/share");
        set("XDG_CONFIG_HOME", "home/.config");
        set("XDG_CACHE_HOME", "home/.cache");
        set("XDG_STATE_HOME", "home/.local/state");
        set("XDG_RUNTIME_DIR", "runtime");
        ::chmod(folder_.file("runtime").c_str(), 0700);
    }

private:
    void set(const char* name, const char* below) {
        const std::filesystem::path path = folder_.path() / below;
        std::filesystem::create_directories(path);
        ::setenv(name, path.c_str(), 1);
    }

    test_support::TempFolder folder_{"ta-home"};
};

const IsolatedHome isolated_home;

}  // namespace
