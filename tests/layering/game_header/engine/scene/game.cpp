// An engine module naming a game header.
#include "match/GAME_SUPER.h"
