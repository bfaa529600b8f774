#pragma once
// Application quit: the game asks, or SIGINT/SIGTERM arrives; the driver ends the loop after the
// frame, so a save is never cut in the middle.
namespace platform {

void request_quit();
bool quit_requested();   // asked by the game, or a stop signal arrived
void reset_quit();       // for tests

// From now on SIGINT and SIGTERM ask for a quit instead of ending the program at once, so that
// what it holds (a replay's temporary folder) is cleaned up on the way out. Before the window
// starts: SDL then keeps these handlers instead of installing its own.
void catch_stop_signals();
int stop_signal();       // the signal that asked for the quit, or 0

}  // namespace platform
