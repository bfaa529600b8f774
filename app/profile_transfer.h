#pragma once
// --export-profile and --import-profile: the profile carried to or from one file, without playing.
#include <string>

// Each prints what it did on stdout, or why not on stderr, and returns the exit code (0, or 9).
int export_profile_to(const std::string& data_folder, const std::string& file);
int import_profile_from(const std::string& data_folder, const std::string& file);
