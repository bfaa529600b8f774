// Built against core alone: navigation's headers are not on its include path.
#include "engine/nav/nav_world.h"
