/*
 * Wraps a built Detour tile in a file image and reads it back, so a mesh is reused only for the
 * input it was built from. A fixed header with a key, a hash and a size goes before the tile
 * bytes. The loader goes from the cheapest test to the dearest, then leaves the tile itself to
 * load_nav_mesh_data. Writer and reader have to use the same nav_bake_key value.
 */
#include "engine/nav/nav_bake.h"

#include "engine/core/file_read.h"

#include <DetourNavMesh.h>

#include <cstring>

namespace engine {

namespace {

// Bump when the mesh builder changes what it makes from the same input.
constexpr uint32_t kBuilderRevision = 1;
constexpr char kMagic[8] = {'T', 'A', 'N', 'A', 'V', 'B', 'K', '1'};

// Copied to and from the file as raw memory, so field order and widths are the format: four 8-byte
// parts, 32 bytes, no padding.
struct Header {
    char magic[8];
    uint64_t key;
    uint64_t tile_hash;
    uint64_t tile_size;
};

std::string_view bytes_of(const void* p, size_t n) { return {static_cast<const char*>(p), n}; }

template <class T>
uint64_t hash_value(const T& v, uint64_t seed) {
    return bake_hash(bytes_of(&v, sizeof v), seed);
}

}  // namespace

uint64_t bake_hash(std::string_view bytes, uint64_t seed) {
    uint64_t h = seed;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Each hash seeds the next, so the order counts. A cell_size of 0 and the same size spelled out as
// half the radius are hashed as different inputs, though they build the same grid.
uint64_t nav_bake_key(uint64_t source_hash, const NavMeshInput& s) {
    uint64_t h = hash_value(source_hash, kBakeHashSeed);
    for (float f : {s.agent_radius, s.agent_height, s.agent_climb, s.cell_size, s.cell_height}) h = hash_value(f, h);
    h = hash_value(kBuilderRevision, h);
    return hash_value(static_cast<int>(DT_NAVMESH_VERSION), h);
}

std::string nav_bake_path(const std::string& folder, const std::string& name) {
    return folder + "/nav/" + name + ".navmesh";
}

std::string encode_nav_bake(uint64_t key, const std::vector<unsigned char>& tile) {
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.key = key;
    h.tile_hash = bake_hash(bytes_of(tile.data(), tile.size()));
    h.tile_size = tile.size();
    std::string bytes(bytes_of(&h, sizeof h));
    bytes.append(bytes_of(tile.data(), tile.size()));
    return bytes;
}

Result<std::shared_ptr<NavMesh>> load_nav_bake(const std::string& path, uint64_t key) {
    using Loaded = Result<std::shared_ptr<NavMesh>>;
    const auto file = read_regular_file(path, max_nav_bake_size);
    if (!file) return Loaded::fail(file.error == "missing" ? "missing" : "unreadable: " + file.error);
    Header h{};
    if (file->size() < sizeof h) return Loaded::fail("unreadable: not a bake");
    std::memcpy(&h, file->data(), sizeof h);
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) return Loaded::fail("unreadable: not a bake");
    // Tested before the tile's hash, so an old bake reports stale without its tile being hashed.
    if (h.key != key) return Loaded::fail("stale");
    const std::vector<unsigned char> tile(file->begin() + sizeof h, file->end());
    if (tile.size() != h.tile_size || bake_hash(bytes_of(tile.data(), tile.size())) != h.tile_hash)
        return Loaded::fail("unreadable: damaged");
    auto mesh = load_nav_mesh_data(tile);
    if (!mesh) return Loaded::fail("unreadable: " + mesh.error);
    return mesh;
}

}  // namespace engine
