/*
 * Keeps two separate marks, one set by the game and one by a signal handler, and reports a quit
 * when either is set.
 */
#include "platform/quit.h"

#include <csignal>

namespace platform {

namespace {
bool quit = false;
// The handler can interrupt other code at any point, so it only stores into this type.
volatile std::sig_atomic_t caught = 0;

extern "C" void on_stop_signal(int sig) { caught = sig; }
}  // namespace

void request_quit() { quit = true; }
bool quit_requested() { return quit || caught != 0; }
void reset_quit() {
    quit = false;
    caught = 0;
}

void catch_stop_signals() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

int stop_signal() { return caught; }

}  // namespace platform
