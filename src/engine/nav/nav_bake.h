#pragma once
// Baked navigation meshes: Detour tiles built ahead of time (a build step), stored with a key of what
// they were built from, so loading an arena skips the Recast build.
//
//   bake_hash()        FNV-1a over bytes, chained through `seed`
//   nav_bake_key()     key of a bake: the source's hash combined with the build settings and the
//                      builder's revision; any change to one of them makes older bakes stale
//   nav_bake_path()    <folder>/nav/<name>.navmesh, the one place bakes live
//   encode_nav_bake()  the bytes of a bake file: tile bytes with their key
//   load_nav_bake()    the mesh of a bake whose key matches, or why not
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/result.h"
#include "engine/nav/nav_mesh.h"

namespace engine {

inline constexpr uint64_t kBakeHashSeed = 14695981039346656037ull;

uint64_t bake_hash(std::string_view bytes, uint64_t seed = kBakeHashSeed);
uint64_t nav_bake_key(uint64_t source_hash, const NavMeshInput& settings);
std::string nav_bake_path(const std::string& folder, const std::string& name);

// What a bake file holds; the bake tool writes it with the program's safe writer.
std::string encode_nav_bake(uint64_t key, const std::vector<unsigned char>& tile);

// Fails with "missing", "stale" (the key differs) or "unreadable: ..." (damaged, another format or
// Detour version). Safe off the game thread.
Result<std::shared_ptr<NavMesh>> load_nav_bake(const std::string& path, uint64_t key);

}  // namespace engine
