#pragma once
// Whole-file reads and crash-safe whole-file writes for the profile files.
//
// A save never rewrites a file in place: the bytes go to a temporary file beside it, are flushed to
// disk and only then renamed over the old file. A crash, a full disk or a failed write at any point
// leaves either the old file or the new one whole, never an empty or half-written one.
#include <span>
#include <string>

#include "profile/single_value_file.h"

namespace profile {

// The whole file; the error names the reason (as the system reports it) when it cannot be read.
Result<Bytes> read_file(const std::string& path);

// Replaces `path` with exactly `bytes`. Returns an empty string on success, else the reason.
std::string save_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes);

// The two steps of save_file_atomically, open so that a test can stop between them as a crash would.
std::string temp_path_for(const std::string& path);   // beside the file, so the rename stays in one folder
std::string write_temp_file(const std::string& temp_path, std::span<const std::uint8_t> bytes);  // written and on disk
std::string replace_with_temp_file(const std::string& temp_path, const std::string& path);

}  // namespace profile
