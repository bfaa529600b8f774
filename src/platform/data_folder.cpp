#include "platform/data_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace platform {

namespace {
std::string data_path = ".";

std::string default_dir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/trail-arena";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/trail-arena";
    return "./trail-arena-data";
}
}  // namespace

bool init_data_folder(const std::string& override_dir, std::string& error) {
    std::string dir = override_dir.empty() ? default_dir() : override_dir;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    data_path = dir;

    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = "cannot create data folder " + dir + ": " + ec.message();
        return false;
    }
    if (!std::filesystem::is_directory(dir, ec)) {
        error = "data folder " + dir + " is not a folder";
        return false;
    }
    // Probe that we can actually write there: a read-only folder would lose every save.
    const std::string probe = dir + "/.write-test";
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        if (!out || !(out << 'x') || !out.flush()) {
            error = "cannot write to data folder " + dir;
            return false;
        }
    }
    std::filesystem::remove(probe, ec);
    return true;
}

const std::string& persistent_data_path() { return data_path; }

void set_persistent_data_path(std::string path) { data_path = std::move(path); }

}  // namespace platform
