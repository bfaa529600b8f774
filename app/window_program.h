#pragma once
// The program a window runs in. The headless program leaves the window's libraries out (loading
// SDL with its sound, display and input stacks took most of a headless start); a run that asks for a
// window goes on in the window program installed beside it, with the same arguments.
#include <string>
#include <vector>

// -1 when this run needs no window: it goes on here. Else the window program takes the process
// over and this does not return, or it cannot and the exit code says so (said on stderr).
int hand_over_to_window(char** argv, const std::vector<std::string>& args);
