#pragma once
// How the window tests start their virtual X server. xvfb-run's own search for a free display
// races when several start at once (the window tests run side by side, and so may other
// checkouts' tests), so each test program starts its search at a display of its own.
#include <unistd.h>

#include <string>
#include <vector>

namespace test_support {

inline std::string first_display() { return std::to_string(100 + ::getpid() % 30000); }

// Arguments of xvfb-run before the program it hosts.
inline std::vector<std::string> xvfb_run_args() {
    return {"-a", "-n", first_display(), "-s", "-screen 0 1280x720x24"};
}

// The same, as the start of a shell command.
inline std::string xvfb_run_command() { return "xvfb-run -a -n " + first_display() + " -s '-screen 0 1280x720x24'"; }

}  // namespace test_support
