#include "window_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "options.h"
#include "platform/exit_codes.h"

namespace {

// Bad arguments, --help and --version are answered here, in the same words the window program uses.
bool wants_window(const std::vector<std::string>& args) {
    const auto parsed = parse_options(args);
    return parsed && !parsed->help && !parsed->version && !parsed->headless;
}

}  // namespace

int hand_over_to_window(char** argv, const std::vector<std::string>& args) {
    if (!wants_window(args)) return -1;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        std::fprintf(stderr, "trail-arena: cannot find the window program: %s (try --headless)\n", ec.message().c_str());
        return platform::code(platform::Exit::no_window);
    }
    // Only ever our own folder's: the installed layout's place, then beside the program (a build tree).
    std::string looked;
    for (const char* relative : {TA_WINDOW_PROGRAM_FROM_BIN, "trail-arena-window"}) {
        const fs::path candidate = (self.parent_path() / relative).lexically_normal();
        looked += (looked.empty() ? "" : ", ") + candidate.string();
        if (!fs::is_regular_file(candidate, ec)) continue;
        ::execv(candidate.c_str(), argv);
        std::fprintf(stderr, "trail-arena: cannot start the window program %s: %s (try --headless)\n",
                     candidate.c_str(), std::strerror(errno));
        return platform::code(platform::Exit::no_window);
    }
    std::fprintf(stderr, "trail-arena: the game's window program is missing (looked for %s; try --headless)\n",
                 looked.c_str());
    return platform::code(platform::Exit::no_window);
}
