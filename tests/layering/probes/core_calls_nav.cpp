// Linked against core alone, a call into navigation (declared here by hand, as a header copied
// in would) has nothing to bind to.
#include <cstdint>
#include <string_view>

namespace engine {
uint64_t bake_hash(std::string_view bytes, uint64_t seed);
}

int main() { return int(engine::bake_hash("probe", 1)); }
