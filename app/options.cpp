#include "options.h"

#include <charconv>

namespace {

bool parse_u64(const std::string& text, uint64_t& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool parse_size(const std::string& text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    uint64_t a = 0, b = 0;
    if (!parse_u64(text.substr(0, x), a) || !parse_u64(text.substr(x + 1), b)) return false;
    if (a < 64 || b < 64 || a > 16384 || b > 16384) return false;
    w = int(a);
    h = int(b);
    return true;
}

}  // namespace

const char* usage_text() {
    return "usage: trail-arena [--headless] [--data-dir DIR] [--seed N] [--autoplay [--bonus]] [--name TEXT]\n"
           "                   [--frames N] [--screenshot FILE.png] [--window WxH] [--scene NAME]\n"
           "                   [--dump-state FILE.json] [--record FILE | --replay FILE]\n"
           "       trail-arena [--data-dir DIR] --export-profile FILE | --import-profile FILE\n";
}

const char* help_text() {
    return "Trail Arena: a single-player arena game. With no flags a window opens on the main menu;\n"
           "play with the mouse, touch, the keyboard or a gamepad.\n"
           "\n"
           "  --headless              no window, no GPU and no sound; frames of a fixed 1/60 s, as fast\n"
           "                          as the CPU allows\n"
           "  --autoplay              plays as a person would (types --name, presses play, steers, reads\n"
           "                          the result), prints the result and exits 0\n"
           "  --bonus                 with --autoplay: presses the result panel's bonus button and\n"
           "                          watches the video first\n"
           "  --name TEXT             the name autoplay types into the menu's name field\n"
           "  --frames N              exit after N frames\n"
           "  --screenshot FILE.png   save the last frame (windowed)\n"
           "  --window WxH            window size in pixels (else the size it had last time)\n"
           "  --scene NAME            start in another scene (\"MAP_1\" to \"MAP_4\", \"Store\", ...)\n"
           "  --seed N                seed the random generator so a match replays exactly\n"
           "  --data-dir DIR          where the profile and the settings are kept (else\n"
           "                          $XDG_DATA_HOME/trail-arena, else ~/.local/share/trail-arena)\n"
           "  --dump-state FILE.json  at exit, a JSON snapshot of the scenes, objects, statics, registry\n"
           "                          and profile (windowed: also the sound and the frame pacing)\n"
           "  --record FILE           write the run's input, frame times and scene loads to FILE\n"
           "  --replay FILE           play a recorded run back (its seed, start scene and input) and check\n"
           "                          it ends in the recorded state\n"
           "  --export-profile FILE   write the profile (skin, best score, total, name) to FILE as one\n"
           "                          file, to carry it to another device, and exit\n"
           "  --import-profile FILE   replace the profile with the one in FILE, after checking all of it;\n"
           "                          the replaced files are kept as .bak; then exit\n"
           "  --help, -h              this text\n"
           "\n"
           "In the window: drag to steer, or hold the arrow keys or WASD, or push a gamepad's left\n"
           "stick; Tab and the arrow keys (in menus) or the D-pad move through the buttons, Enter or\n"
           "Space or the pad's A or Start press the one marked; M turns the sound off and on, N the\n"
           "music; F11 or Alt+Enter toggles fullscreen; F3 shows the frame time; Escape opens the match\n"
           "menu. The game waits while its window is minimised or out of focus.\n"
           "\n"
           "Bad arguments, or a --data-dir that cannot be used, print a message and exit non-zero.\n"
           "Exit 7: autoplay with a failed profile save; 8: the data folder is in use by another copy;\n"
           "9: the game's own data (an arena) is missing or cannot be read;\n"
           "20: a recording that cannot be read; 21: a recording of another version; 22: a replay that\n"
           "went off its recording; 23: a recording that cannot be written; 9: a profile export or import\n"
           "that failed (nothing of the profile is changed by a refused import).\n";
}

engine::Result<Options> parse_options(const std::vector<std::string>& args) {
    using Parsed = engine::Result<Options>;
    Options out;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--autoplay") {
            out.autoplay = true;
        } else if (a == "--bonus") {
            out.bonus = true;
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--data-dir") {
            if (!value(v)) return Parsed::fail(a + " needs a value");
            if (v.empty()) {
                return Parsed::fail("--data-dir needs a folder");
            }
            out.data_dir = v;
        } else if (a == "--seed") {
            if (!value(v)) return Parsed::fail(a + " needs a value");
            uint64_t n = 0;
            if (!parse_u64(v, n)) {
                return Parsed::fail("--seed needs a whole number, got \"" + v + "\"");
            }
            out.seed = n;
        } else if (a == "--name") {
            if (!value(v)) return Parsed::fail(a + " needs a value");
            out.name = v;
        } else if (a == "--frames") {
            if (!value(v)) return Parsed::fail(a + " needs a value");
            uint64_t n = 0;
            if (!parse_u64(v, n) || n == 0) {
                return Parsed::fail("--frames needs a positive whole number, got \"" + v + "\"");
            }
            out.frames = n;
        } else if (a == "--screenshot") {
            if (!value(v)) return Parsed::fail(a + " needs a value");
            if (v.size() < 5 || v.substr(v.size() - 4) != ".png") {
                return Parsed::fail("--screenshot needs a file name ending in .png");
            }
            out.screenshot = v;
        } else if (a == "--window") {
            if (!value(v)) return Parsed::fail(a + " needs a value");
            if (!parse_size(v, out.window_w, out.window_h)) {
                return Parsed::fail("--window needs WIDTHxHEIGHT (64 to 16384 pixels each), got \"" + v + "\"");
            }
            out.window_given = true;
        } else if (a == "--scene") {
            if (!value(v)) return Parsed::fail(a + " needs a value");
            out.scene = v;
        } else if (a == "--dump-state") {
            if (!value(v)) return Parsed::fail(a + " needs a value");
            if (v.empty()) {
                return Parsed::fail("--dump-state needs a file name");
            }
            out.dump_state = v;
        } else if (a == "--record" || a == "--replay") {
            if (!value(v)) return Parsed::fail(a + " needs a value");
            if (v.empty()) {
                return Parsed::fail(a + " needs a file name");
            }
            (a == "--record" ? out.record : out.replay) = v;
        } else if (a == "--export-profile" || a == "--import-profile") {
            if (!value(v)) return Parsed::fail(a + " needs a value");
            if (v.empty()) {
                return Parsed::fail(a + " needs a file name");
            }
            (a == "--export-profile" ? out.export_profile : out.import_profile) = v;
        } else {
            return Parsed::fail("unknown argument \"" + a + "\"");
        }
    }
    if (!out.replay.empty()) {
        if (!out.record.empty()) {
            return Parsed::fail("--record and --replay do not go together");
        }
        // The recording holds these; a different one would only replay a different match.
        if (out.seed || out.autoplay || out.name || out.scene != "Main") {
            return Parsed::fail("--replay takes the seed, the start scene and the input from the recording; drop --seed, --scene, --autoplay and --name");
        }
    }
    if (!out.export_profile.empty() || !out.import_profile.empty()) {
        // Only the folder goes with them: they change the profile and exit without playing.
        if (!out.export_profile.empty() && !out.import_profile.empty()) {
            return Parsed::fail("--export-profile and --import-profile do not go together");
        }
        if (args.size() != (out.data_dir.empty() ? 2u : 4u)) {
            return Parsed::fail("--export-profile and --import-profile take only --data-dir besides");
        }
    }
    if (out.bonus && !out.autoplay) {
        return Parsed::fail("--bonus only works with --autoplay");
    }
    return Parsed::ok(std::move(out));
}
