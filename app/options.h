#pragma once
// The command line of trail-arena.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/result.h"

struct Options {
    bool headless = false;
    std::string data_dir;                 // empty: the platform's default folder
    std::optional<uint64_t> seed;
    bool autoplay = false;
    bool bonus = false;
    std::optional<std::string> name;
    std::optional<uint64_t> frames;
    std::string screenshot;
    std::string capture;                  // a folder: every frame shown is saved there
    int window_w = 1280;
    int window_h = 720;
    bool window_given = false;            // false: the remembered size, else the default above
    std::string scene = "Main";
    std::string dump_state;
    std::string record;                   // write a recording of the run here
    std::string replay;                   // play this recording back
    std::string export_profile;           // write the profile here as one file, then exit
    std::string import_profile;           // replace the profile with this file's, then exit
    bool fullscreen = false;              // start fullscreen; nothing is remembered
    bool mute = false;                    // start with the sound off; nothing is remembered
    bool verbose = false;                 // windowed: the log on stderr too
    bool help = false;
    bool version = false;
};

// Fails with a message for a bad command line. Options take "--name value" or "--name=value";
// "--" ends them.
engine::Result<Options> parse_options(const std::vector<std::string>& args);
const char* usage_text();   // the synopsis, printed with a bad command line
const char* help_text();    // --help: what every option means, the keys and the exit codes
const char* version_text(); // --version: "trail-arena <version>"
