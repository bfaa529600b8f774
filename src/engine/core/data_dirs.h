#pragma once
// Where an installed game keeps its read-only data: share/trail-arena beside the program's bin/
// folder (share/games/trail-arena beside games/ in the Debian package), found from the program's
// own path, so an installed tree runs from any folder (and still runs when the whole tree is moved). A program run from a build tree has none and reads the
// source tree's assets and the build's baked data instead.
#include <string>

namespace engine {

// The installed data folder, or empty when the program does not run from an installed tree.
const std::string& installed_data_dir();

}  // namespace engine
