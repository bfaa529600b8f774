// A physics file reaching into the core's internals by a path the compiler would follow.
#include "../core/internal/world_parts.h"
