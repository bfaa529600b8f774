// A core file reaching a neighbour module through a relative path.
#include "../nav/nav_world.h"
