#include "engine/core/random.h"

#include <random>

namespace engine::Random {

namespace {
std::mt19937_64& generator() {
    static std::mt19937_64 gen{0x5eed};
    return gen;
}
}  // namespace

void seed(uint64_t value) { generator().seed(value); }

void seed_from_entropy() {
    std::random_device rd;
    generator().seed((uint64_t(rd()) << 32) ^ rd());
}

int range(int lo, int hi) {
    if (hi <= lo) return lo;
    // Our own reduction (not std::uniform_int_distribution) so a seed replays the same on every
    // standard library.
    const uint64_t span = uint64_t(int64_t(hi) - int64_t(lo));
    return int(int64_t(lo) + int64_t(generator()() % span));
}

float range(float lo, float hi) {
    if (!(hi > lo)) return lo;
    const double unit = double(generator()() >> 11) * (1.0 / 9007199254740992.0);
    const float v = float(lo + (hi - lo) * unit);
    return v < hi ? v : lo;
}

}  // namespace engine::Random
