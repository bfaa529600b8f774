#pragma once
// The windowed program's log: a desktop game started from a menu has no terminal to read, so its
// log lines go to logs/trail-arena.log in the data folder it holds locked. The runs before it stay
// as trail-arena.log.1 (the last) to .4; an older one goes. Lines are written exactly as logged.
#include <string>

#include "engine/core/result.h"

namespace platform {

inline constexpr int kKeptLogs = 5;   // this run's and the four before it

// Moves the earlier logs one number up, opens a new one and sends the log there (and to stderr as
// well when `also_stderr`). Returns the log's path; on failure the log stays on stderr.
engine::Result<std::string> start_log_file(const std::string& data_folder, bool also_stderr);
// Sends the log back to stderr and closes the file.
void stop_log_file();

}  // namespace platform
