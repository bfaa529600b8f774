#pragma once
// Whole-file reads and crash-safe whole-file writes for the small files of the data folder (the
// profile, the settings).
//
// A save never rewrites a file in place: the bytes go to a new temporary file beside it (created
// exclusively under a unique name, never through a link), are flushed to disk and only then renamed
// over the old file. A crash, a full disk or a failed write at any point leaves either the old file
// or the new one whole, never an empty or half-written one, and never touches anything outside.
//
// A read opens regular files only (a FIFO, a device or a folder is refused without blocking), stops
// at max_data_file_size and retries an error that may pass (EIO, ENOSPC, EINTR, ...) a few times.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/result.h"

namespace platform {

inline constexpr std::size_t max_data_file_size = std::size_t{1} << 20;  // far above any profile file
inline constexpr int read_attempts = 3;

// Size caps of the other files the program reads.
inline constexpr std::size_t max_settings_file_size = std::size_t{64} << 10;
inline constexpr std::size_t max_recording_file_size = std::size_t{64} << 20;
inline constexpr std::size_t max_picture_file_size = std::size_t{256} << 20;   // a PNG of a 4K window is ~30 MB

using Bytes = std::vector<std::uint8_t>;

// A save has three outcomes, not two: with the new file in place, a folder that could not be synced
// still leaves the save short of crash-safe, and the caller must know both.
enum class SaveError {
    not_written,   // the file holds what it held before
    not_synced,    // the file holds the new bytes, but the rename may not survive a crash
};
using Saved = engine::Result<void, SaveError>;
// Whether the file now holds the new bytes (synced or not).
inline bool in_place(const Saved& saved) { return saved || saved.code == SaveError::not_synced; }

// Why a read failed, as far as it tells what to do with the file.
enum class ReadError {
    missing,    // nothing at the path
    may_pass,   // an error a later try may not meet (EIO, EINTR, EAGAIN, ...)
    denied,     // no permission
    refused,    // not a regular file, a link, or over the cap: no retry changes it
    other,
};

struct ReadOptions {
    std::size_t max_size = max_data_file_size;
    // Off for the data folder, where the program also writes: a planted link is refused, never
    // read through.
    bool follow_links = false;
};

using FileRead = engine::Result<Bytes, ReadError>;

// The whole file, or why not and what kind of failure that was.
FileRead read_data_file(const std::string& path, ReadOptions options = {});

// Replaces `path` with exactly `bytes`. Refuses more than max_data_file_size bytes, which could not
// be read back.
Saved save_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes,
                              std::size_t max_size = max_data_file_size);
Saved save_file_atomically(const std::string& path, std::string_view text, std::size_t max_size = max_data_file_size);

// The same exclusive temporary and rename for a file made for the player to look at (a screenshot,
// a captured frame), without the syncs a saved value needs: a crash may lose the picture, never
// leave half of one, and a link planted at either name is never written through.
Saved write_picture_file(const std::string& path, std::span<const std::uint8_t> bytes,
                            std::size_t max_size = max_picture_file_size);

// Removes `path` and syncs its folder, so that the removal lasts a crash. True when it is gone.
engine::Status remove_file_durably(const std::string& path);

// Renames `path` to "<path>.<label>-<UTC time>" (a counter added if that is taken; nothing is ever
// replaced), so that a file we cannot read is kept for the player instead of being overwritten.
// Returns the new path.
engine::Result<std::string> move_aside(const std::string& path, std::string_view label);

// The two steps of save_file_atomically, open so that a test can stop between them as a crash would.
// write_temp_file returns the temporary's path (unique, beside `path`).
engine::Result<std::string> write_temp_file(const std::string& path, std::span<const std::uint8_t> bytes);
Saved replace_with_temp_file(const std::string& temp_path, const std::string& path);

// A new empty file "<path>.<label>-<pid>-<random>", created exclusively; its name and its
// descriptor (write only; the caller closes it).
struct UniqueFile {
    std::string path;
    int fd = -1;
};
engine::Result<UniqueFile> create_unique_file(const std::string& path, std::string_view label);

// The system calls the data files go through. A test replaces one to fail as a failing disk would.
struct FileCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* buf, std::size_t n);
    ssize_t (*write)(int fd, const void* buf, std::size_t n);
    int (*fsync)(int fd);
    int (*rename)(const char* from, const char* to);
    int (*unlink)(const char* path);
};
FileCalls& file_calls();
FileCalls system_file_calls();

}  // namespace platform
