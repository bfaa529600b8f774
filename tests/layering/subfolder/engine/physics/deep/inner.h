#pragma once
// A header one folder down inside physics, reaching navigation.
#include "engine/nav/nav_world.h"
