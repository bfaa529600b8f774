#pragma once
// Window tests need a virtual X server (and some, xdotool). Without one they skip, unless
// TA_REQUIRE_WINDOW_TEST is set, as the test script does once it has installed them: there a
// missing tool is a failure, not a quiet pass.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace test_support {

inline bool have_command(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace test_support

// Ends the test (skipped or failed) when `tool` is not on PATH.
#define TA_NEED_COMMAND(tool)                                                                  \
    do {                                                                                       \
        if (!test_support::have_command(tool)) {                                               \
            if (std::getenv("TA_REQUIRE_WINDOW_TEST")) FAIL() << (tool) << " is missing";      \
            GTEST_SKIP() << (tool) << " is missing";                                           \
        }                                                                                      \
    } while (0)

// Ends the test unless the program has its window driver and xvfb-run is there to host it.
#ifdef TA_NO_WINDOW
#define TA_NEED_WINDOW() GTEST_SKIP() << "built without the window driver"
#else
#define TA_NEED_WINDOW() TA_NEED_COMMAND("xvfb-run")
#endif
