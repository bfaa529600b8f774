#pragma once
// The crowd every arena builds; the crowd benchmark sets others to compare them on the same matches.
#include "engine/nav/nav_crowd.h"

namespace content {

engine::CrowdOptions arena_crowd();
void set_arena_crowd(const engine::CrowdOptions& options);

}  // namespace content
