// Built against the whole engine: no game header is on its include path.
#include "match/GAME_SUPER.h"
