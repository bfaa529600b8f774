#pragma once
// Whole-file reads of the game's own data (arenas, baked meshes): regular files only, opened
// without blocking (a FIFO or a device is refused at once) and never more than `max_size` bytes,
// whatever size the file claims.
#include <cstddef>
#include <string>

#include "engine/core/result.h"

namespace engine {

inline constexpr std::size_t max_arena_file_size = std::size_t{4} << 20;
inline constexpr std::size_t max_nav_bake_size = std::size_t{16} << 20;

// Fails with "missing" when nothing is there, else with the reason.
Result<std::string> read_regular_file(const std::string& path, std::size_t max_size);

}  // namespace engine
