/*
 * Checks that an arena's navigation mesh gives the same paths whether it comes from a baked file
 * or is built from the arena file. The helpers read arenas, plant files and turn two points into a
 * list of path corners, which are compared for exact equality between two meshes. The shipped
 * bakes are tested as they are, while damaged or outdated ones are planted in a temporary folder,
 * where the loader must fall back to a build and name the reason in its note. The last test goes
 * below the bake file and feeds broken tile bytes straight to the tile loader.
 */
#include <DetourNavMeshQuery.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "content/arena_file.h"
#include "content/arena_nav.h"
#include "engine/nav/nav_bake.h"
#include "support/temp_folder.h"

namespace content {
namespace {

using engine::NavMesh;
using engine::Vec3;

// The corners of the straightened path from a to b, as a crowd agent would follow it.
std::vector<Vec3> path(const NavMesh& mesh, Vec3 a, Vec3 b) {
    // Both ends are snapped to the mesh first, because Detour searches from polygon to polygon. An
    // end with no polygon near it gives an empty path.
    const auto from = mesh.closest_point(a);
    const auto to = mesh.closest_point(b);
    if (!from || !to) return {};
    dtQueryFilter filter;
    dtPolyRef polys[256];
    int npolys = 0;
    const float start[3] = {from->position.x, from->position.y, from->position.z};
    const float end[3] = {to->position.x, to->position.y, to->position.z};
    // The status is not looked at: a failed search leaves npolys at 0, the straightening then
    // yields no corners, and the caller gets an empty path.
    mesh.query()->findPath(from->poly, to->poly, start, end, &filter, polys, &npolys, 256);
    float corners[256 * 3];
    int ncorners = 0;
    // Only corner positions are wanted, so the flag and polygon outputs are null. The limit of 256
    // corners matches the buffer of 256 * 3 floats.
    mesh.query()->findStraightPath(start, end, polys, npolys, corners, nullptr, nullptr, &ncorners, 256);
    std::vector<Vec3> out;
    for (int i = 0; i < ncorners; ++i) out.push_back({corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]});
    return out;
}

std::vector<Vec3> points_of(const ArenaDesc& arena) {
    std::vector<Vec3> out = arena.nav_points;
    out.insert(out.end(), arena.start_points.begin(), arena.start_points.end());
    return out;
}

// Paths between every pair of the arena's points, exactly equal.
void expect_same_paths(const NavMesh& a, const NavMesh& b, const ArenaDesc& arena) {
    const auto points = points_of(arena);
    for (size_t i = 0; i < points.size(); ++i)
        for (size_t j = 0; j < points.size(); ++j) {
            const auto pa = path(a, points[i], points[j]);
            // Two empty paths would compare equal, so the first must have corners before the
            // comparison means anything. A failed assertion leaves this helper only; the calling
            // test runs on.
            ASSERT_FALSE(pa.empty()) << i << " to " << j;
            ASSERT_EQ(pa, path(b, points[i], points[j])) << i << " to " << j;
        }
}

// A file that does not parse is recorded as a failure, yet the caller still gets a default arena
// and carries on with it.
ArenaDesc read(const std::string& path) {
    auto arena = read_arena_file(path);
    EXPECT_TRUE(arena) << arena.error;
    return arena.value.value_or(ArenaDesc{});
}

// Binary mode keeps the bytes exact, which matters for text that is edited, written back and
// hashed.
std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_text(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anyone reads it.
    std::ofstream(path, std::ios::binary) << text;
}

class ShippedBake : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedBake, TheBuildStepsBakeServesAndGivesTheFreshMeshsPaths) {
    const ArenaDesc arena = read(arena_path(GetParam()));
    std::string note;
    const auto baked = arena_nav_mesh(baked_data_dir(), GetParam(), arena, note);
    ASSERT_TRUE(baked) << baked.error;
    // An empty note shows that the bake itself was used. After a fallback build, the comparison
    // below would only set one fresh mesh against another.
    EXPECT_EQ(note, "");
    const auto fresh = engine::build_nav_mesh(to_nav_input(arena));
    ASSERT_TRUE(fresh) << fresh.error;
    EXPECT_EQ((*baked)->poly_count(), (*fresh)->poly_count());
    expect_same_paths(**baked, **fresh, arena);
}

INSTANTIATE_TEST_SUITE_P(Arenas, ShippedBake, ::testing::Values("MAP_1", "MAP_2", "MAP_3", "MAP_4"));

// A bake that does not belong to the arena as it is now is never used: the mesh is built from the
// arena file at load, and the note says why.
TEST(ArenaBake, AMissingStaleOrDamagedBakeIsRebuiltFromTheArenaFile) {
    test_support::TempFolder dir("ta-bake");
    const std::string original = text_of(arena_path("MAP_2"));
    // The same arena with a long wall across the middle: paths through it change.
    std::string edited = original;
    const auto at = edited.find("\"obstacles\"");
    ASSERT_NE(at, std::string::npos);
    // The wall goes in as the first obstacle, right after the opening bracket. Its trailing comma
    // relies on the array already holding an element.
    edited.insert(edited.find('[', at) + 1,
                  R"({ "position": [0, 1.5, 0], "size": [70, 3, 2], "rotation_y": 0 },)");
    const std::string original_file = dir.file("original/MAP_2.json"), edited_file = dir.file("edited/MAP_2.json");
    write_text(original_file, original);
    write_text(edited_file, edited);
    const ArenaDesc before = read(original_file), after = read(edited_file);
    ASSERT_NE(before.file_hash, after.file_hash);

    const auto built = engine::build_nav_mesh_data(to_nav_input(before));
    ASSERT_TRUE(built) << built.error;
    const std::vector<unsigned char>& tile = *built;
    ASSERT_FALSE(tile.empty());
    const std::string bake = engine::nav_bake_path(dir.str(), "MAP_2");

    struct Case {
        const char* name;
        std::function<void()> plant;   // puts what is tried at the bake's name
        const ArenaDesc* arena;        // loaded as
        const char* note;
    };
    // The key belongs to the unedited arena, so these same bytes are a valid bake for `before` and
    // a stale one for `after`.
    const std::string good = engine::encode_nav_bake(arena_bake_key(before), tile);
    std::string flipped = good;
    // One bit flipped in the middle byte leaves the length and the start of the file as they were.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x40);
    // Each closure owns a copy of its bytes but refers to the bake's path, and writes only when
    // the case is run.
    const auto bytes = [&](std::string b) { return [&bake, b] { write_text(bake, b); }; };
    const Case cases[] = {
        {"missing", [] {}, &before, "navigation mesh of MAP_2 built at load: bake missing"},
        {"arena edited since", bytes(good), &after, "navigation mesh of MAP_2 built at load: bake stale"},
        {"damaged", bytes(flipped), &before, "navigation mesh of MAP_2 built at load: bake unreadable: damaged"},
        {"cut short", bytes(good.substr(0, good.size() - 100)), &before,
         "navigation mesh of MAP_2 built at load: bake unreadable: damaged"},
        {"not a bake", bytes(original), &before, "navigation mesh of MAP_2 built at load: bake unreadable: not a bake"},
        // Never waited on for a writer, never read whole.
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(bake.c_str(), 0644), 0); }, &before,
         "navigation mesh of MAP_2 built at load: bake unreadable: not a regular file"},
        {"300 MB", [&] {
             // The file starts as a good bake and is stretched to 300 * 1048576 = 314572800 bytes,
             // so only its size is at issue.
             write_text(bake, good);
             std::filesystem::resize_file(bake, std::uintmax_t{300} << 20);
         }, &before,
         "navigation mesh of MAP_2 built at load: bake unreadable: larger than 16777216 bytes"},
    };
    for (const Case& c : cases) {
        // Each case needs the name free: mkfifo fails on an existing file, and writing to a FIFO
        // left by the case before would block for want of a reader.
        std::filesystem::remove(bake);
        c.plant();
        std::string note;
        const auto mesh = arena_nav_mesh(dir.str(), "MAP_2", *c.arena, note);
        ASSERT_TRUE(mesh) << c.name << ": " << mesh.error;
        EXPECT_EQ(note, c.note) << c.name;
        // Built from the arena this case loads, so the stale case is held to the paths around the
        // new wall.
        const auto fresh = engine::build_nav_mesh(to_nav_input(*c.arena));
        ASSERT_TRUE(fresh) << c.name << ": " << fresh.error;
        expect_same_paths(**mesh, **fresh, *c.arena);
    }

    // The edited arena's mesh really differs: the stale bake would have sent bots through the wall.
    const auto old_built = engine::load_nav_mesh_data(tile);
    const auto new_built = engine::build_nav_mesh(to_nav_input(after));
    ASSERT_TRUE(old_built && new_built);
    const auto& old_mesh = *old_built;
    const auto& new_mesh = *new_built;
    const auto points = points_of(after);
    bool any_differs = false;
    // One differing pair is enough, so both loops stop at the first.
    for (size_t i = 0; i < points.size() && !any_differs; ++i)
        for (size_t j = 0; j < points.size() && !any_differs; ++j)
            any_differs = path(*old_mesh, points[i], points[j]) != path(*new_mesh, points[i], points[j]);
    EXPECT_TRUE(any_differs);

    // Changed build settings make a bake stale as well.
    ArenaDesc same = before;
    engine::NavMeshInput wider = to_nav_input(before);
    wider.agent_radius = 0.6f;
    // The file hash is the same on both sides, so only the agent radius can make the keys differ.
    EXPECT_NE(engine::nav_bake_key(same.file_hash, wider), arena_bake_key(same));
}

TEST(ArenaBake, TileBytesDetourWouldMisreadAreRefused) {
    const ArenaDesc arena = read(arena_path("MAP_1"));
    const auto built = engine::build_nav_mesh_data(to_nav_input(arena));
    ASSERT_TRUE(built) << built.error;
    const std::vector<unsigned char>& tile = *built;
    ASSERT_FALSE(tile.empty());
    auto bad_magic = tile;
    // A Detour tile header opens with its magic number, so changing the first byte spoils it while
    // the length stays right.
    bad_magic[0] = char(bad_magic[0] ^ 1);
    // In order: nothing at all, fewer bytes than a tile header, a tile short of its last 4 bytes,
    // and the spoiled magic.
    const std::vector<std::vector<unsigned char>> cases = {
        {}, {tile.begin(), tile.begin() + 40}, {tile.begin(), tile.end() - 4}, bad_magic};
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto loaded = engine::load_nav_mesh_data(cases[i]);
        EXPECT_FALSE(loaded) << i;
        EXPECT_EQ(loaded.error, "navigation mesh: tile data do not add up to a tile") << i;
    }
    // The untouched tile must load, which ties the refusals above to the damage.
    const auto loaded = engine::load_nav_mesh_data(tile);
    EXPECT_TRUE(loaded) << loaded.error;
}

}  // namespace
}  // namespace content
