#include "platform/quit.h"

namespace platform {

namespace {
bool quit = false;
}

void request_quit() { quit = true; }
bool quit_requested() { return quit; }
void reset_quit() { quit = false; }

}  // namespace platform
