#pragma once
// --record and --replay: the program's side of a recording (engine/input/recording.h).
//
// The recorder watches every frame the world runs (the autopilot's own button presses included),
// the keys sent before it, the progress the game reads of background loads and the loads taken at
// its end. The player feeds the frames back, hands the game the recorded progress, takes the loads
// on the same frames, prints the result where the recorded run printed it, and checks that the run
// ends in the recorded state.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/result.h"
#include "engine/input/recording.h"

namespace engine {
class World;
}

const char* program_version();

// A digest of what a match leaves behind: the registry, the profile values, the frame and time.
uint64_t end_state_digest(const engine::World& world);

class Recorder {
public:
    // Keeps the profile files the run starts with; call after the data folder is set.
    Recorder(std::string path, uint64_t seed, std::string start_scene);
    void attach(engine::World& world);   // before the first frame
    void note_result(bool bonus);        // the autopilot printed the result before this frame
    // Writes the file (all at once, so a failed write leaves no half file).
    engine::Status finish(const engine::World& world);
    // The recording of the frames run so far, ending in the state the world is in now.
    std::string bytes(const engine::World& world) const;

private:
    engine::RecordedFrame& current();   // the entry of the frame the world is running

    std::string path_;
    engine::Recording rec_;
    engine::World* world_ = nullptr;
    uint64_t first_frame_ = 0;
    engine::RecordedFrame before_first_;
};

// Why a recording cannot be replayed, as far as it decides how the program exits.
enum class ReplayError {
    unreadable,      // missing, not a recording, cut, damaged or malformed
    other_version,   // made by another version, which would not replay the same
};
using ReplayOpen = engine::Result<void, ReplayError>;
int exit_code(ReplayError error);

class Replayer {
public:
    // Reads and checks the file.
    ReplayOpen open(const std::string& path);
    const engine::Recording& recording() const { return stream_.header(); }   // all but the frames

    // Where the run keeps its profile: `data_dir` when given, else a fresh temporary folder that
    // is removed again at exit; the folder chosen. Call before the data folder is set up.
    engine::Result<std::string> choose_data_folder(const std::string& data_dir);
    // Puts the profile files the recorded run started with into the data folder (after the
    // profile's paths are set). A given folder that holds another profile is refused.
    engine::Status place_profile();

    void attach(engine::World& world);
    bool has_frame() const { return stream_.has_next(); }
    float feed(engine::World& world);   // before a frame: its input; returns its frame time
    // After the frame: fails when the game did not take the recorded loads.
    engine::Status frame_done();
    // After the last frame: fails when the state differs from the recorded one.
    engine::Status check_end(const engine::World& world) const;
    ~Replayer();

private:
    engine::RecordingStream stream_;
    uint32_t loads_due_ = 0;
    std::size_t progress_read_ = 0;
    bool progress_off_ = false;
    bool given_folder_ = false;
    std::optional<std::filesystem::path> temp_folder_;
    engine::Input* input_ = nullptr;
};
