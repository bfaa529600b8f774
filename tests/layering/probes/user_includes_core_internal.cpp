// Built against core: core's internal headers are not on its users' include path.
#include "engine/core/internal/world_parts.h"
