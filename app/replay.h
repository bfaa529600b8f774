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

#include "engine/input/recording.h"

namespace engine {
class World;
}

// Exit codes of recording and replaying.
enum ReplayExit : int {
    kExitRecordingUnreadable = 20,   // missing, not a recording, cut, damaged or malformed
    kExitRecordingOtherVersion = 21,
    kExitReplayWentOff = 22,         // the run did not follow its recording
    kExitRecordingUnwritable = 23,
};

const char* program_version();

// A digest of what a match leaves behind: the registry, the profile values, the frame and time.
uint64_t end_state_digest(const engine::World& world);

class Recorder {
public:
    // Keeps the profile files the run starts with; call after the data folder is set.
    Recorder(std::string path, uint64_t seed, std::string start_scene);
    void attach(engine::World& world);   // before the first frame
    void note_result(bool bonus);        // the autopilot printed the result before this frame
    // Writes the file (all at once, so a failed write leaves no half file). False with a message.
    bool finish(const engine::World& world, std::string& error);

private:
    engine::RecordedFrame& current();   // the entry of the frame the world is running

    std::string path_;
    engine::Recording rec_;
    engine::World* world_ = nullptr;
    uint64_t first_frame_ = 0;
    engine::RecordedFrame before_first_;
};

class Replayer {
public:
    // Reads and checks the file; the exit code (0 on success) and a message.
    int open(const std::string& path, std::string& error);
    const engine::Recording& recording() const { return rec_; }

    // Where the run keeps its profile: `data_dir` when given, else a fresh temporary folder that
    // is removed again at exit. Call before the data folder is set up.
    bool choose_data_folder(const std::string& data_dir, std::string& folder, std::string& error);
    // Puts the profile files the recorded run started with into the data folder (after the
    // profile's paths are set). A given folder that holds another profile is refused.
    bool place_profile(std::string& error);

    void attach(engine::World& world);
    bool has_frame() const { return next_ < rec_.frames.size(); }
    float feed(engine::World& world);   // before a frame: its input; returns its frame time
    // After the frame: false (with a message) when the game did not take the recorded loads.
    bool frame_done(std::string& error);
    // After the last frame: false (with a message) when the state differs from the recorded one.
    bool check_end(const engine::World& world, std::string& error) const;
    ~Replayer();

private:
    engine::Recording rec_;
    std::size_t next_ = 0;
    uint32_t loads_due_ = 0;
    std::size_t progress_read_ = 0;
    bool progress_off_ = false;
    bool given_folder_ = false;
    std::optional<std::filesystem::path> temp_folder_;
};
