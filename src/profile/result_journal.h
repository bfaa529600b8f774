#pragma once
// The result journal: the new bytes of the profile files that one match result changes, written
// and synced before any of them is touched, so that a crash in between is rolled forward at the
// next start and the files are never left half before, half after the result.
//
//   text: "trail-arena result journal 1\n", one line "<file name> <bytes in hex>\n" per file,
//         then "end <FNV-1a 64 of everything before, 16 hex digits>\n"
// Pure functions over bytes, so the reader can be fuzzed on its own.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/result.h"
#include "profile/single_value_file.h"

namespace profile {

inline constexpr const char* result_journal_name = "result.journal";

struct JournalEntry {
    std::string file;   // a profile file's name, without its folder
    Bytes bytes;        // what the file is to hold
    bool operator==(const JournalEntry&) const = default;
};

std::string encode_result_journal(const std::vector<JournalEntry>& entries);
// Refuses anything the encoder would not write: other names than the four profile files, a file
// named twice, bytes that are not a single-value file of that file's kind, a wrong checksum.
engine::Result<std::vector<JournalEntry>> read_result_journal(std::span<const std::uint8_t> file);

// Whether `name` is one of the four profile files, and whether it holds a string (else an integer).
bool is_profile_file_name(const std::string& name);
bool holds_string(const std::string& name);

}  // namespace profile
