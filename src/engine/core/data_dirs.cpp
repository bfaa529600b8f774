#include "engine/core/data_dirs.h"

#include <filesystem>
#include <system_error>

namespace engine {

namespace {

std::string find_installed_data_dir() {
    namespace fs = std::filesystem;
    std::error_code ec;
#ifdef __EMSCRIPTEN__
    // The page's data is packed at this path; a build run under node reads the build tree's.
    const fs::path packed = "/trail-arena";
    return fs::is_directory(packed / "arenas", ec) ? packed.string() : std::string();
#endif
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    // The layout this program was built for (the window program has a folder of its own under
    // libexec/), then the two usual ones: bin/ beside share/trail-arena, and a Debian game's games/
    // beside share/games/trail-arena.
    const bool window_program = program.filename() == "trail-arena-window";
    const char* built_for = window_program ? TA_INSTALLED_DATA_FROM_LIBEXEC : TA_INSTALLED_DATA_FROM_BIN;
    for (const char* relative : {built_for, "../share/trail-arena", "../share/games/trail-arena"}) {
        const fs::path data = program.parent_path() / relative;
        // The arenas tell an installed tree from a build folder that happens to sit beside a share/.
        if (!fs::is_directory(data / "arenas", ec)) continue;
        const fs::path canonical = fs::weakly_canonical(data, ec);
        return ec ? data.string() : canonical.string();
    }
    return {};
}

}  // namespace

const std::string& installed_data_dir() {
    static const std::string dir = find_installed_data_dir();
    return dir;
}

}  // namespace engine
