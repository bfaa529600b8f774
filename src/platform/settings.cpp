/*
 * Converts the player's settings to text and back, and decides which file holds them.
 * settings_path() comes first, since loading and saving take the path as an argument, and it may
 * move an older file as a side effect. Reading is lenient: each line is applied by itself on top
 * of the defaults, so a bad line costs only its own value. Writing replaces the file atomically
 * and is skipped while the data folder is not writable.
 */
#include "platform/settings.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "platform/data_folder.h"
#include "platform/data_folder_files.h"
#include "platform/user_folders.h"

namespace platform {

namespace {

constexpr int kMinWindow = 64;      // the same bounds as --window
constexpr int kMaxWindow = 16384;
constexpr int kMaxHintMatches = 1000000;

// The whole text must be a number within lo..hi, and `out` is written only on success. "1280"
// passes; "1280px" stops at the 'p', and an empty or overflowing text gives an error code, so all
// three are refused.
bool parse_int(std::string_view text, int lo, int hi, int& out) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool parse_size(std::string_view text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string_view::npos) return false;
    // Both halves are parsed before either is stored, so width and height change together or not
    // at all: "1280x9" fails on the 9, below kMinWindow, and the 1280 is dropped too.
    int a = 0, b = 0;
    if (!parse_int(text.substr(0, x), kMinWindow, kMaxWindow, a) ||
        !parse_int(text.substr(x + 1), kMinWindow, kMaxWindow, b))
        return false;
    w = a;
    h = b;
    return true;
}

// One key's value into `s`; false when the key is known and its value is not usable.
bool apply(std::string_view key, std::string_view value, Settings& s) {
    if (key == "muted") {
        if (value != "0" && value != "1") return false;
        s.muted = value == "1";
    } else if (key == "music") {
        if (value != "0" && value != "1") return false;
        s.music = value == "1";
    } else if (key == "window") {
        return parse_size(value, s.window_w, s.window_h);
    } else if (key == "hint_matches") {
        return parse_int(value, 0, kMaxHintMatches, s.hint_matches);
    }
    return true;   // a key of a later version: kept out of the way, not an error
}

}  // namespace

// Gives a path in every case, falling back to the data folder when the config folder cannot be
// used. The check for a file already in the config folder comes before any move, so an old copy
// never overwrites newer settings.
std::string settings_path(bool own_data_folder) {
    const std::string beside_data = persistent_data_path() + "/settings.txt";
    const std::string config = config_home();
    if (own_data_folder || config.empty()) return beside_data;
    const std::string folder = config + "/trail-arena";
    const std::string path = folder + "/settings.txt";
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return path;
    // A folder that is not ready is never written, so nothing is moved out of it either.
    if (!data_folder_writable()) return beside_data;
    // A folder that already exists is not an error here, so `ec` is set only when there is really
    // no folder to write to.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        engine::log_line("settings: cannot make " + folder + " (" + ec.message() + "), kept in the data folder");
        return beside_data;
    }
    if (!std::filesystem::exists(beside_data, ec)) return path;
    const auto old = read_data_file(beside_data, {.max_size = max_settings_file_size});
    if (!old) return path;   // an unreadable old file stays where it was; this run starts from defaults
    if (const Saved moved = save_file_atomically(path, *old, max_settings_file_size); !in_place(moved)) {
        engine::log_line("settings: cannot move them to " + path + ": " + moved.error);
        return beside_data;
    }
    // Removed only after the new file is in place, so a failure at any step leaves one whole copy.
    // If the removal fails, the next run still finds the new file first.
    if (const auto removed = remove_file_durably(beside_data); !removed)
        engine::log_line("settings: moved to " + path + "; the old copy stays: " + removed.error);
    else
        engine::log_line("settings: moved to " + path);
    return path;
}

std::string format_settings(const Settings& s) {
    std::string out = "# Trail Arena settings\n";
    out += "muted=" + std::string(s.muted ? "1" : "0") + "\n";
    // Left out while no size is known: "window=0x0" would be refused by parse_size() and logged on
    // every load.
    if (s.has_window_size()) out += "window=" + std::to_string(s.window_w) + "x" + std::to_string(s.window_h) + "\n";
    out += "hint_matches=" + std::to_string(s.hint_matches) + "\n";
    out += "music=" + std::string(s.music ? "1" : "0") + "\n";
    return out;
}

Settings parse_settings(std::string_view text) {
    Settings s;
    int number = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        // A last line without a newline ends at the end of the text; `start` then passes the size
        // and the loop stops.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank and '#' lines are skipped, so the number in the log matches the
        // line in the file.
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const auto eq = line.find('=');
        // Split at the first '='. A repeated key overwrites the earlier value, so its last usable
        // line wins.
        if (eq == std::string_view::npos || !apply(line.substr(0, eq), line.substr(eq + 1), s))
            engine::log_line("settings: line " + std::to_string(number) + " not understood, default kept: " +
                             std::string(line.substr(0, 80)));
    }
    return s;
}

Settings load_settings(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        engine::log_line("settings: no settings file yet, defaults used");
        return {};
    }
    const auto bytes = read_data_file(path, {.max_size = max_settings_file_size});
    if (!bytes) {
        engine::log_line("settings: cannot read the settings file (" + bytes.error + "), defaults used");
        return {};
    }
    // The view points into `bytes`, which outlives the call; the returned Settings holds plain
    // values and no reference to the text.
    return parse_settings(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

bool save_settings(const std::string& path, const Settings& s) {
    if (!data_folder_writable()) return false;   // said once, when the folder was set up
    const Saved save = save_file_atomically(path, format_settings(s));
    if (!in_place(save)) engine::log_line("settings: cannot save the settings file: " + save.error);
    else if (!save.error.empty()) engine::log_line("settings: saved, but " + save.error);
    // A save can be in place and still carry an error text; that is logged, yet counts as success.
    return in_place(save);
}

}  // namespace platform
