// Presentation reads the match through its view; a runner's own fields are the rules' alone.
#include "match/Player.h"
