#pragma once
// Templates and materials of a match: the runner, its trail segment, the pickup, the blasts and
// the twenty team colours.
namespace engine {
class World;
}

namespace content {

void register_match_templates(engine::World& world);

}  // namespace content
