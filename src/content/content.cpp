#include "content/content.h"

#include "engine/core/world.h"

namespace content {

void register_content(engine::World&) {}

}  // namespace content
