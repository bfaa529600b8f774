#pragma once
// The one process-wide random generator. Game code never seeds it; the launcher does (entropy, or
// --seed N so a match can be replayed).
#include <cstdint>

namespace engine::Random {

void seed(uint64_t value);
void seed_from_entropy();
int range(int lo, int hi);          // lo inclusive, hi exclusive; lo when hi <= lo
float range(float lo, float hi);    // lo inclusive, hi exclusive

}  // namespace engine::Random
