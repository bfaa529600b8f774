/*
 * Pairs each exit status with the words that explain it. code() turns an Exit into the plain int a
 * process returns, and exit_meanings gives the text for the same values in the same order.
 */
#pragma once
// The program's exit codes and what each means: the one list `--help` prints and the README's table
// repeats (a test holds the two together).
#include <csignal>

namespace platform {

enum class Exit : int {
    done = 0,
    bad_arguments = 2,
    data_folder_unusable = 3,
    state_unwritable = 4,
    no_window = 5,
    screenshot_unsaved = 6,
    save_failed = 7,
    data_folder_in_use = 8,
    game_data_broken = 9,
    recording_unreadable = 20,
    recording_other_version = 21,
    replay_went_off = 22,
    recording_unwritable = 23,
    // A run ended by a signal reports 128 plus the signal's number, as shells do: SIGINT is 2,
    // giving 130, and SIGTERM is 15, giving 143.
    interrupted = 128 + SIGINT,
    terminated = 128 + SIGTERM,
};

constexpr int code(Exit e) { return static_cast<int>(e); }

struct ExitMeaning {
    Exit exit;
    const char* meaning;
};

// Nothing ties this table to the enum at compile time, so a new Exit value also needs its own row
// here; without one it has no text to show.
inline constexpr ExitMeaning exit_meanings[] = {
    {Exit::done, "done"},
    {Exit::bad_arguments, "bad arguments"},
    {Exit::data_folder_unusable, "a data folder that cannot be used"},
    {Exit::state_unwritable, "a state dump that cannot be written"},
    {Exit::no_window, "no window"},
    {Exit::screenshot_unsaved, "a screenshot that cannot be saved"},
    {Exit::save_failed, "autoplay with a failed profile save"},
    {Exit::data_folder_in_use, "the data folder is in use by another copy"},
    {Exit::game_data_broken,
     "the game's own data (an arena, the font) missing or unreadable, or a profile export or import that "
     "failed (a refused import changes nothing)"},
    {Exit::recording_unreadable, "a recording that cannot be read"},
    {Exit::recording_other_version, "a recording of another version"},
    {Exit::replay_went_off, "a replay that went off its recording"},
    {Exit::recording_unwritable, "a recording that cannot be written"},
    {Exit::interrupted, "a replay or a headless run stopped by SIGINT"},
    {Exit::terminated, "a replay or a headless run stopped by SIGTERM"},
};
}  // namespace platform
