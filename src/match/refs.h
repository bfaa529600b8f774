#pragma once
// Small helpers shared by the match components.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handles.h"
#include "engine/core/object.h"

namespace engine {
class World;
}

namespace match_refs {

// Refills `out` with handles to the active objects tagged `tag`, keeping its capacity.
void refs_with_tag(const engine::World& world, std::string_view tag, std::vector<engine::ObjectRef>& out);
nlohmann::json dump_refs(const std::vector<engine::ObjectRef>& refs);
// Activates the skin child "MAIN_Player <skin>" under the runner's child "A"; logs when missing.
void show_skin(engine::Object& runner_root, int skin);

}  // namespace match_refs
