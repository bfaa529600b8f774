#pragma once
// Small helpers shared by the match components.
#include <string>
#include <vector>

#include "engine/core/handles.h"
#include "engine/core/object.h"

namespace match_refs {

std::vector<engine::ObjectRef> refs_of(const std::vector<engine::Object*>& objects);
nlohmann::json dump_refs(const std::vector<engine::ObjectRef>& refs);
// Activates the skin child "MAIN_Player <skin>" under the runner's child "A"; logs when missing.
void show_skin(engine::Object& runner_root, int skin);

}  // namespace match_refs
