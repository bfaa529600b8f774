// Built against presentation: the match's view is on its include path, the rules' headers are not.
#include "match/match_view.h"
#include "match/Player.h"
