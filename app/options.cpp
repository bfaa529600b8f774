/*
 * Turns the argument words into an Options value by way of one table of rules, and builds the
 * texts the program prints about itself. parse_options splits a word into a name and perhaps a
 * value, finds the name in kOptionRules and lets that rule's apply check the value and store it.
 * When the words are used up, it checks the combinations that no single rule can see. The first
 * problem ends the parse with its message, so a caller gets either a finished Options or one
 * reason. The usage and help texts are written by hand, so a new row in the table needs its lines
 * in both.
 */
#include "options.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string>

#include "platform/exit_codes.h"

namespace {

// Accepts decimal digits alone, and the whole text must be used: "12x" stops at the x and fails,
// as do "-5", "+5" and " 5", because from_chars skips no spaces and takes no sign for an unsigned
// type. A number beyond 64 bits fails through ec. `out` may already be written when the answer is
// false ("12x" leaves 12 there), so use it only after true.
bool parse_u64(const std::string& text, uint64_t& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Splits at the first x: "1280x720" gives "1280" and "720". In "800x600x2" the second part is
// "600x2", which parse_u64 refuses, and "x600" fails on its empty width. `w` and `h` are written
// only once everything has passed, so a refused size leaves the caller's values as they were.
bool parse_size(const std::string& text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    uint64_t a = 0, b = 0;
    if (!parse_u64(text.substr(0, x), a) || !parse_u64(text.substr(x + 1), b)) return false;
    // Both ends are allowed. The test is made on the 64-bit values, before the casts below, so a
    // huge number is refused instead of being cut down to an int that looks valid.
    if (a < 64 || b < 64 || a > 16384 || b > 16384) return false;
    w = int(a);
    h = int(b);
    return true;
}

}  // namespace

const char* usage_text() {
    return "usage: trail-arena [--headless] [--data-dir DIR] [--seed N]\n"
           "                   [--autoplay [--bonus]] [--name TEXT] [--frames N]\n"
           "                   [--screenshot FILE.png] [--capture DIR] [--window WxH]\n"
           "                   [--fullscreen] [--mute] [--verbose] [--scene NAME]\n"
           "                   [--dump-state FILE.json]\n"
           "                   [--record FILE | --replay FILE]\n"
           "       trail-arena [--data-dir DIR] (--export-profile | --import-profile) FILE\n"
           "       trail-arena --help | --version\n";
}

namespace {

// "Exit status: 0 done; 2 bad arguments; ..." from the one list of exit codes, in lines of at most
// 80 columns.
std::string exit_status_text() {
    // `line` is the row being filled and `text` the rows already finished, each with its newline.
    std::string text, line = "Exit status:";
    const auto add = [&](const std::string& word) {
        // The 1 is the space before the word. A row of 74 characters still takes a word of 5 (74 +
        // 1 + 5 = 80), while a word of 6 starts the next row. A word is never split, so one longer
        // than 80 would stand alone on an overlong row.
        if (line.size() + 1 + word.size() > 80) {
            text += line + "\n";
            line = word;
        } else {
            line += " " + word;
        }
    };
    const std::size_t count = std::size(platform::exit_meanings);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& [exit, meaning] = platform::exit_meanings[i];
        // Each entry ends in a semicolon except the last, which closes the sentence with a full
        // stop.
        std::string said = std::to_string(platform::code(exit)) + " " + meaning + (i + 1 < count ? ";" : ".");
        // Feeds the entry to `add` word by word, so a row can break inside a meaning and not just
        // between entries.
        for (std::size_t start = 0; start < said.size();) {
            // The last word has no space after it, so find gives npos and min turns that into the
            // length. For "0 done;" (7 characters) the first space is at 1 and adds "0"; then
            // start is 2, the end is 7, "done;" is added and start becomes 8, which ends the loop.
            const std::size_t space = std::min(said.find(' ', start), said.size());
            add(said.substr(start, space - start));
            start = space + 1;
        }
    }
    // The row still being filled has not reached `text` yet, so it is added here.
    return text + line + "\n";
}

}  // namespace

const char* help_text() {
    // Built on the first call and kept until the program ends, because the caller gets a bare
    // pointer into it. A plain local string would be gone by the time it is printed.
    static const std::string text = std::string(
        "Trail Arena: a single-player arena game. With no options a window opens on the\n"
        "main menu; play with the mouse, touch, the keyboard or a gamepad. An option's\n"
        "value goes after it or after an equals sign (--seed 5, --seed=5); -- ends the\n"
        "options.\n"
        "\n"
        "  --headless              no window, no GPU and no sound; frames of a fixed\n"
        "                          1/60 s, as fast as the CPU allows; the log goes to\n"
        "                          stderr\n"
        "  --autoplay              plays as a person would (types --name, presses play,\n"
        "                          steers, reads the result), prints the result and\n"
        "                          exits 0\n"
        "  --bonus                 with --autoplay: presses the result panel's bonus\n"
        "                          button and watches the video first\n"
        "  --name TEXT             the name autoplay types into the menu's name field\n"
        "  --frames N              exit after N frames\n"
        "  --screenshot FILE.png   save the last frame (windowed)\n"
        "  --capture DIR           save every frame shown as DIR/000001.png, ...\n"
        "                          (windowed; DIR must exist)\n"
        "  --window WxH            window size in pixels (else the size it had last\n"
        "                          time)\n"
        "  --fullscreen            start in fullscreen, for this run only\n"
        "  --mute                  start with the sound off, for this run only\n"
        "  --verbose               the windowed game prints its whole log to stderr too,\n"
        "                          not only to its log file\n"
        "  --scene NAME            start in another scene (\"MAP_1\" to \"MAP_4\", \"Store\",\n"
        "                          ...)\n"
        "  --seed N                seed the random generator so a match replays exactly\n"
        "  --data-dir DIR          where the profile is kept (else\n"
        "                          $XDG_DATA_HOME/trail-arena, else\n"
        "                          ~/.local/share/trail-arena); with it the settings too\n"
        "                          (else in $XDG_CONFIG_HOME/trail-arena)\n"
        "  --dump-state FILE.json  at exit, a JSON snapshot of the scenes, objects,\n"
        "                          statics, registry and profile (windowed: also the\n"
        "                          sound and the frame pacing)\n"
        "  --record FILE           write the run's input, frame times and scene loads to\n"
        "                          FILE\n"
        "  --replay FILE           play a recorded run back (its seed, start scene and\n"
        "                          input) and check it ends in the recorded state\n"
        "  --export-profile FILE   write the profile (skin, best score, total, name) to\n"
        "                          FILE as one file, to carry it to another device, and\n"
        "                          exit\n"
        "  --import-profile FILE   replace the profile with the one in FILE, after\n"
        "                          checking all of it; the replaced files are kept as\n"
        "                          .bak; then exit\n"
        "  --help, -h              this text\n"
        "  --version               print the version and exit\n"
        "\n"
        "In the window: drag to steer, or hold the arrow keys or WASD, or push a\n"
        "gamepad's left stick; Tab and the arrow keys (in menus) or the D-pad move\n"
        "through the buttons, Enter or Space or the pad's A or Start press the one\n"
        "marked; M turns the sound off and on, N the music; F11 or Alt+Enter toggles\n"
        "fullscreen; F12 saves a screenshot in the pictures folder; F3 shows the frame\n"
        "time; Escape opens the match menu. The game waits while its window is minimised\n"
        "or out of focus. The windowed game keeps its log in the data folder\n"
        "(logs/trail-arena.log, the last five runs) and prints only errors.\n"
        "\n")
        + exit_status_text();
    return text.c_str();
}





// TA_VERSION has to be a macro that expands to a string literal, since the three pieces are joined
// by the compiler.
const char* version_text() { return "trail-arena " TA_VERSION "\n"; }

namespace {

// Decides whether parse_options may take the following word: a flag leaves it alone, a value
// option uses it up unless the value came after an equals sign.
enum class Kind { flag, value };

// Every option, how it is given and what it does to the options.
struct OptionRule {
    // Compared whole, dashes included, so it is spelled exactly as typed.
    const char* name;
    Kind kind;
    // Takes the value (or nothing, for a flag); a non-empty return is why the value is refused.
    std::string (*apply)(Options& out, const std::string& value);
};

// A value that names something (`what`: "a file name", "a folder") and so cannot be empty.
std::string named(std::string& into, const char* option, const char* what, const std::string& v) {
    // Returns before the assignment, so a refused value leaves `into` unchanged. The message is
    // built from `option`, which therefore has to match the name in the rule's row.
    if (v.empty()) return std::string(option) + " needs " + what;
    into = v;
    return {};
}

std::string file_name(std::string& into, const char* option, const std::string& v) {
    return named(into, option, "a file name", v);
}

// The lambdas capture nothing, which lets them convert to the plain function pointer in
// OptionRule, and they return std::string() rather than {} so that their deduced type matches it.
// Each one overwrites its field, so a repeated option keeps the last value. --name and --scene
// check nothing and take an empty value too.
const OptionRule kOptionRules[] = {
    {"--headless", Kind::flag, [](Options& o, const std::string&) { o.headless = true; return std::string(); }},
    {"--autoplay", Kind::flag, [](Options& o, const std::string&) { o.autoplay = true; return std::string(); }},
    {"--bonus", Kind::flag, [](Options& o, const std::string&) { o.bonus = true; return std::string(); }},
    {"--fullscreen", Kind::flag, [](Options& o, const std::string&) { o.fullscreen = true; return std::string(); }},
    {"--mute", Kind::flag, [](Options& o, const std::string&) { o.mute = true; return std::string(); }},
    {"--verbose", Kind::flag, [](Options& o, const std::string&) { o.verbose = true; return std::string(); }},
    {"--help", Kind::flag, [](Options& o, const std::string&) { o.help = true; return std::string(); }},
    {"-h", Kind::flag, [](Options& o, const std::string&) { o.help = true; return std::string(); }},
    {"--version", Kind::flag, [](Options& o, const std::string&) { o.version = true; return std::string(); }},
    {"--data-dir", Kind::value,
     [](Options& o, const std::string& v) { return named(o.data_dir, "--data-dir", "a folder", v); }},
    {"--seed", Kind::value,
     [](Options& o, const std::string& v) {
         // Parsed into a local, so o.seed stays unset on failure. The field is optional because 0
         // is a valid seed and has to differ from no seed at all.
         uint64_t n = 0;
         if (!parse_u64(v, n)) return "--seed needs a whole number, got \"" + v + "\"";
         o.seed = n;
         return std::string();
     }},
    {"--name", Kind::value, [](Options& o, const std::string& v) { o.name = v; return std::string(); }},
    {"--frames", Kind::value,
     [](Options& o, const std::string& v) {
         uint64_t n = 0;
         // Zero is refused as well, so a frame limit that is set is at least 1.
         if (!parse_u64(v, n) || n == 0) return "--frames needs a positive whole number, got \"" + v + "\"";
         o.frames = n;
         return std::string();
     }},
    {"--screenshot", Kind::value,
     [](Options& o, const std::string& v) {
         // Five characters means at least one before the ending: "a.png" passes, ".png" does not.
         // Testing the length first also keeps size() - 4 from wrapping round on a short value.
         // The ending is case-sensitive, so "a.PNG" is refused.
         if (v.size() < 5 || v.substr(v.size() - 4) != ".png")
             return std::string("--screenshot needs a file name ending in .png");
         o.screenshot = v;
         return std::string();
     }},
    {"--capture", Kind::value,
     [](Options& o, const std::string& v) { return named(o.capture, "--capture", "a folder", v); }},
    {"--window", Kind::value,
     [](Options& o, const std::string& v) {
         if (!parse_size(v, o.window_w, o.window_h))
             return "--window needs WIDTHxHEIGHT (64 to 16384 pixels each), got \"" + v + "\"";
         // Tells a size that was asked for from the default in Options, even when someone types
         // --window 1280x720; without it the remembered size would win.
         o.window_given = true;
         return std::string();
     }},
    {"--scene", Kind::value, [](Options& o, const std::string& v) { o.scene = v; return std::string(); }},
    {"--dump-state", Kind::value,
     [](Options& o, const std::string& v) { return file_name(o.dump_state, "--dump-state", v); }},
    {"--record", Kind::value, [](Options& o, const std::string& v) { return file_name(o.record, "--record", v); }},
    {"--replay", Kind::value, [](Options& o, const std::string& v) { return file_name(o.replay, "--replay", v); }},
    {"--export-profile", Kind::value,
     [](Options& o, const std::string& v) { return file_name(o.export_profile, "--export-profile", v); }},
    {"--import-profile", Kind::value,
     [](Options& o, const std::string& v) { return file_name(o.import_profile, "--import-profile", v); }},
};

// Exact match only, with no shortened names: "--head" finds nothing. The pointer leads into the
// static table and is null for an unknown name.
const OptionRule* find_rule(const std::string& name) {
    for (const OptionRule& rule : kOptionRules)
        if (name == rule.name) return &rule;
    return nullptr;
}

}  // namespace

// `args` must not contain the program's own name; main passes the words from argv + 1. --help and
// --version only set their fields and do not stop the parse, so a bad word after them still fails
// the whole line.
engine::Result<Options> parse_options(const std::vector<std::string>& args) {
    using Parsed = engine::Result<Options>;
    Options out;
    std::vector<std::string> given;   // the options named, in order
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            // Nothing follows the options: the program takes no file or word of its own.
            if (i + 1 < args.size()) return Parsed::fail("unknown argument \"" + args[i + 1] + "\"");
            break;
        }
        // Only words with two dashes are split, at the first equals sign, so --name=a=b gives the
        // value "a=b". With npos the substr below takes the whole word, which is why "-h=1" is
        // looked up as it stands and is unknown.
        const std::size_t eq = a.starts_with("--") ? a.find('=') : std::string::npos;
        const std::string name = a.substr(0, eq);
        const OptionRule* rule = find_rule(name);
        if (!rule) return Parsed::fail("unknown argument \"" + name + "\"");
        std::string value;
        if (rule->kind == Kind::flag) {
            // Looks for the sign and not for a value, so "--mute=" is refused too.
            if (eq != std::string::npos) return Parsed::fail(name + " takes no value");
        } else if (eq != std::string::npos) {
            // May be empty. Whether that is allowed is up to the rule: "--data-dir=" is refused,
            // "--name=" is not.
            value = a.substr(eq + 1);
        } else {
            // The next word is the value, unless it is another option: --seed --data-dir x lacks
            // the seed, it does not seed with "--data-dir". A value that starts with "--" is
            // given as --name=--x.
            if (i + 1 >= args.size() || args[i + 1].starts_with("--") || args[i + 1] == "-h")
                return Parsed::fail(name + " needs a value");
            // The increment steps over the value, or the loop would read it next as an option. A
            // word with a single dash gets this far, so --seed -5 is refused by the seed rule,
            // with a message that quotes "-5".
            value = args[++i];
        }
        if (const std::string refused = rule->apply(out, value); !refused.empty()) return Parsed::fail(refused);
        given.push_back(name);
    }
    // The rules for file options refuse an empty name, so an empty string here means that the
    // option was not given.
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
        // Goes by the names typed, not by the fields in `out`, because a field set to its default
        // value looks the same as one left alone. This refuses --help here as well.
        for (const std::string& name : given)
            if (name != "--data-dir" && name != "--export-profile" && name != "--import-profile")
                return Parsed::fail("--export-profile and --import-profile take only --data-dir besides");
    }
    // Waits until the loop is over because --bonus may stand before --autoplay.
    if (out.bonus && !out.autoplay) {
        return Parsed::fail("--bonus only works with --autoplay");
    }
    return Parsed::ok(std::move(out));
}
