#pragma once
// The player's presentation settings: sound on or off, the music on or off, the window's size, and how many matches
// have shown the first-match hint. Kept in their own small text file in the config folder, apart
// from the four profile files, and read and written by the windowed program only.
//
//   # Trail Arena settings
//   muted=0
//   window=1280x720
//   hint_matches=1
//   music=1
//
// One "key=value" per line; unknown keys and blank or '#' lines are skipped. A missing file, or a
// line that does not parse, leaves its value at the default and says so in the log: a damaged
// settings file never stops the game.
#include <string>
#include <string_view>

namespace platform {

struct Settings {
    static constexpr int kHintMatches = 3;   // matches of a data folder that show the hint

    bool muted = false;
    int window_w = 0;       // 0: nothing remembered yet
    int window_h = 0;
    int hint_matches = 0;   // matches that have shown the hint so far
    bool music = true;

    bool has_window_size() const { return window_w > 0 && window_h > 0; }
    bool operator==(const Settings&) const = default;
};

// Where settings.txt is kept. A run given a data folder of its own (--data-dir, a replay's folder)
// keeps it there, so tests and replays never read the player's settings; else it is
// $XDG_CONFIG_HOME/trail-arena/settings.txt, made on first use, and a settings.txt an earlier
// version kept in the data folder is moved there once (copied, synced, then removed; with a file
// already in place the old one is left alone).
std::string settings_path(bool own_data_folder);

// The text form and back. parse_settings logs each line it cannot use.
std::string format_settings(const Settings& s);
Settings parse_settings(std::string_view text);

// From the file: defaults (logged) when it is missing or unreadable.
Settings load_settings(const std::string& path);
// Crash-safe: the old file stays whole if the write fails. Returns false (logged) on failure.
bool save_settings(const std::string& path, const Settings& s);

}  // namespace platform
