#pragma once
// The device as the game may know it: a stable identifier and the kind of build.
#include <string>

namespace platform {

// This device's unique identifier: upper-case hex, the same for every run on this machine. It is
// a keyed hash of the machine's id, never the id itself; without one, a random id for this run.
const std::string& device_unique_id();

// True in development (Debug) builds; they use the advertising network's test identifiers.
bool is_development_build();

}  // namespace platform
