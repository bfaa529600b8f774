#pragma once
// The persistent data folder: where the profile files live.
#include <string>

namespace platform {

// Picks the folder: `override_dir` when not empty, else $XDG_DATA_HOME/trail-arena, else
// ~/.local/share/trail-arena. Creates it. Returns false (and says why in `error`) when it cannot
// be created or written; the folder is remembered either way so the game runs on with values in
// memory.
bool init_data_folder(const std::string& override_dir, std::string& error);

// The folder's path without a trailing separator; the profile appends "/name.dat".
const std::string& persistent_data_path();

// For tests: point the data folder somewhere without checking it.
void set_persistent_data_path(std::string path);

}  // namespace platform
