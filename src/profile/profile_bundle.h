#pragma once
// The four profile files as one file, to carry a profile to another device: what the menu's
// export hands the player and what its import takes back.
//
//   offset  size  content
//   0       8     "TAPROF01" (the format and its version)
//   8       ...   four entries, in the order selection, best score, total, name; each:
//                   1 byte   length of the file's name
//                   n bytes  the name, e.g. "selectplayer.dat" (ASCII)
//                   4 bytes  length of the file (little-endian)
//                   L bytes  the file, byte for byte
//   end-4   4     CRC-32 of every byte before it (little-endian)
//
// Reading is as strict as the single-value reader it leans on: every entry must hold its kind's
// layout (or nothing at all, as an empty profile file may), and anything else is refused.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/result.h"
#include "profile/single_value_file.h"

namespace profile {

inline constexpr std::string_view bundle_magic = "TAPROF01";
inline constexpr std::size_t profile_file_count = 4;
inline constexpr std::array<std::string_view, profile_file_count> profile_file_names = {
    "selectplayer.dat", "TobScore.dat", "Total_Score.dat", "PlayerName.dat"};
// An entry longer than this could not be a profile file (the data folder's files cap reads at it too).
inline constexpr std::size_t max_bundled_file_size = std::size_t{1} << 20;

using ProfileFiles = std::array<Bytes, profile_file_count>;   // in the order of profile_file_names

// Why the bytes are not a profile file of entry `index`'s kind; empty when they are (or are empty).
std::string check_profile_file(std::size_t index, std::span<const std::uint8_t> file);

// Fails when an entry does not pass check_profile_file, so no bundle holds what import refuses.
engine::Result<Bytes> encode_profile_bundle(const ProfileFiles& files);
engine::Result<ProfileFiles> read_profile_bundle(std::span<const std::uint8_t> bundle);

// The data folder's four files as a bundle. Fails, naming the file, when one is missing or cannot
// be read as its kind: a bundle never carries a damaged file to another device.
engine::Result<Bytes> export_profile(const std::string& folder);

// Replaces the folder's four files with the bundle's. Nothing is written unless the whole bundle
// reads and every current file can be read. Each replaced file that held its kind is kept as
// "<file>.bak" first; one that did not is moved aside ("<file>.unreadable-<time>"), never deleted.
engine::Status import_profile(const std::string& folder, std::span<const std::uint8_t> bundle);

}  // namespace profile
