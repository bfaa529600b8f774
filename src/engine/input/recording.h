#pragma once
// A recording of one run: what decides a match, frame by frame, and its file form.
//
//   bytes = encode_recording(rec);
//   RecordingRead r = decode_recording(bytes);   // r.code and r.error say why a file is refused
//
// The file: "TARP", a format number (u16), the payload's length (u32), the payload, and the
// payload's CRC-32. The payload: the program's version, the seed, the start scene, where a result
// was printed, the data-folder files the run started with, the frames, and a digest of the end
// state. A frame is one flags byte and only what changed: the frame time, the pointer (edges,
// position, motion), the screen size, the keys sent before it, the progress the game read of
// background loads and the loads it took at the frame's end. Numbers are LEB128 varints; pointer and screen values are sixteenths of a pixel
// relative to the previous frame, so a whole 120 s match stays a few tens of kilobytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/result.h"
#include "engine/input/input.h"

namespace engine {

struct RecordedFrame {
    float dt = 0.f;
    PointerState pointer;
    std::vector<KeyPress> keys;   // sent before the frame
    uint32_t loads_taken = 0;     // background loads taken at the end of the frame
    std::vector<float> load_progress;   // progress of unfinished loads, as the game read it
    bool operator==(const RecordedFrame&) const = default;
};

struct Recording {
    std::string version;                      // of the program that made it
    uint64_t seed = 0;
    std::string start_scene;
    std::optional<uint64_t> result_at;        // frames run when the result was printed
    bool bonus = false;                       // the printed result has its bonus line
    std::vector<std::pair<std::string, std::string>> files;   // name, bytes
    std::vector<RecordedFrame> frames;
    uint64_t end_digest = 0;                  // of the state the run ended in
    bool operator==(const Recording&) const = default;
};

enum class RecordingError {
    NotARecording,   // no "TARP" at the start
    OtherFormat,     // a file format this program does not read
    Cut,             // shorter than it says
    Damaged,         // checksum mismatch
    Malformed,       // checksum fine, contents impossible
};

using RecordingCheck = Result<void, RecordingError>;
using RecordingRead = Result<Recording, RecordingError>;

// 2: the arenas' start points moved and a stopped agent stays put; a format 1 run would not replay the same.
inline constexpr uint16_t kRecordingFormat = 2;

std::string encode_recording(const Recording& recording);
// Every frame is checked for what a window can hand the game (a frame time within the window's
// clamp, a finite pointer near the window, a real screen size), not only for its checksum.
RecordingRead decode_recording(std::string_view bytes);

// A recording read frame by frame as it is played: memory is the file's bytes, however many frames
// the file holds. `header()` has everything but the frames.
class RecordingStream {
public:
    RecordingCheck open(std::string bytes);   // checks the whole file, as decode_recording does
    const Recording& header() const { return header_; }
    uint64_t frame_count() const { return frame_count_; }
    uint64_t frames_read() const { return read_; }
    bool has_next() const { return read_ < frame_count_; }
    const RecordedFrame& next();           // the next frame; only while has_next()
    const RecordedFrame& current() const { return current_; }   // the frame next() returned last

private:
    Recording header_;
    uint64_t frame_count_ = 0;
    uint64_t read_ = 0;
    std::string bytes_;
    std::size_t frames_begin_ = 0, frames_end_ = 0;   // the frames' bytes in bytes_
    std::size_t at_ = 0;                              // the next frame's, from frames_begin_
    RecordedFrame current_;
};

// The frame time rounded to whole microseconds, the grain a recording keeps compactly; the
// windowed driver runs on it so a recorded and an unrecorded run step alike.
float whole_microseconds(float dt);

uint32_t crc32(std::string_view bytes);

}  // namespace engine
