#pragma once
// A core header reaching into navigation: the layering check must refuse it.
#include "engine/nav/nav_world.h"
