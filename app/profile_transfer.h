#pragma once
// --export-profile and --import-profile: the profile carried to or from one file, without playing.
#include <string>

// Each prints what it did on stdout, or why not on stderr, and returns the exit code (0, or 9).
int export_profile_to(const std::string& data_folder, const std::string& file);
int import_profile_from(const std::string& data_folder, const std::string& file);

// The page's export and import, from the main menu (its buttons and window.trailArena).
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/result.h"

namespace engine {
class World;
}

// True while the main menu is all that is shown: the only moment an import may replace the
// profile, since the menu reads it anew when it is entered and nothing else holds it in memory.
bool menu_shown(const engine::World& world);

engine::Result<std::vector<std::uint8_t>> export_profile_now();
// Checks and imports the bundle into the data folder, then enters the menu again so it shows the
// imported profile. Refused, with nothing changed, outside the menu or while the run cannot save.
engine::Status import_profile_in_menu(engine::World& world, std::span<const std::uint8_t> bundle);
