#include "engine/core/data_dirs.h"

#include <filesystem>
#include <system_error>

namespace engine {

namespace {

std::string find_installed_data_dir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const fs::path data = program.parent_path() / TA_INSTALLED_DATA_FROM_BIN;
    // The arenas tell an installed tree from a build folder that happens to sit beside a share/.
    if (!fs::is_directory(data / "arenas", ec)) return {};
    const fs::path canonical = fs::weakly_canonical(data, ec);
    return ec ? data.string() : canonical.string();
}

}  // namespace

const std::string& installed_data_dir() {
    static const std::string dir = find_installed_data_dir();
    return dir;
}

}  // namespace engine
