/*
 * Defines the static scene name that Loding_Start reads; it starts empty.
 */
#include "frontend/Loding.h"

std::string Loding::SC;
