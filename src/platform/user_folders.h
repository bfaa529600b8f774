#pragma once
// The player's own folders, found as the XDG base directory rules say: a variable that is unset,
// empty or not an absolute path is ignored; without a usable HOME the home folder comes from the
// password database. Each is empty when it cannot be known.
#include <string>

namespace platform {

std::string home_folder();
std::string data_home();        // $XDG_DATA_HOME, else ~/.local/share
std::string config_home();      // $XDG_CONFIG_HOME, else ~/.config
// XDG_PICTURES_DIR as user-dirs.dirs in the config home sets it; empty when it is not set, or set
// to the home folder itself (how that file says "none").
std::string pictures_folder();

}  // namespace platform
