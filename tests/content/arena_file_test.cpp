/*
 * Tests the arena file reader from text on disk to the parsed arena, its navigation input and its
 * error messages. One small valid file serves as the base: the first test checks what is read from
 * it, and the second breaks one thing at a time through replaced() and compares the start of the
 * message. The last test covers paths and files that must be refused before any parsing. The
 * fixture writes the files to the temporary folder and removes them after each test.
 */
#include "content/arena_file.h"
#include "engine/core/file_read.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace content {
namespace {

// The smallest file the reader accepts; cases below break one thing in it.
const char* const kValid = R"({
  "ground": {"size": [40, 30], "color": [0.2, 0.5, 0.2]},
  "walls": {"height": 3, "thickness": 1},
  "obstacles": [{"position": [5, 1.5, 0], "size": [2, 3, 4], "rotation_y": 30, "color": [1, 0, 0, 1]}],
  "nav": [{"position": [-10, 0, 0]}, {"position": [10, 0, 5]}],
  "start_pos": [{"position": [0, 0, -10]}]
})";

// Changes only the first match, so `from` has to be specific enough to hit the intended spot. A
// pattern that is not found fails the test and returns the text unchanged, because calling replace
// at npos would throw.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

class ArenaFileTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& text) {
        const auto path = std::filesystem::path(::testing::TempDir()) / name;
        // The unnamed stream is closed at the end of this statement, so the text has been written
        // out before the path is handed to the reader.
        std::ofstream(path, std::ios::binary) << text;
        written_.push_back(path);
        return path.string();
    }
    void TearDown() override {
        // A path can be listed many times, since the malformed cases reuse one name; removing a
        // file that is already gone is not an error.
        for (const auto& p : written_) std::filesystem::remove(p);
    }
    std::vector<std::filesystem::path> written_;
};

TEST_F(ArenaFileTest, ReadsEveryPart) {
    const auto arena = read_arena_file(write("valid.json", kValid));
    ASSERT_TRUE(arena) << arena.error;
    EXPECT_EQ(arena.error, "");
    // The file gives the ground two numbers, its x and z extents; the y extent comes from
    // kGroundThickness.
    EXPECT_EQ(arena->ground.size, engine::Vec3(40.f, kGroundThickness, 30.f));
    EXPECT_EQ(arena->ground.position.y + arena->ground.size.y * 0.5f, 0.f);  // top face at y = 0
    // The file gives three colour numbers here, so the fourth must come out as 1.
    EXPECT_EQ(arena->ground.color, engine::Color(0.2f, 0.5f, 0.2f, 1.f));
    ASSERT_EQ(arena->obstacles.size(), 1u);
    EXPECT_EQ(arena->obstacles[0].position, engine::Vec3(5.f, 1.5f, 0.f));
    EXPECT_EQ(arena->obstacles[0].size, engine::Vec3(2.f, 3.f, 4.f));
    EXPECT_EQ(arena->obstacles[0].rotation_y, 30.f);
    EXPECT_EQ(arena->obstacles[0].color, engine::Color(1.f, 0.f, 0.f, 1.f));
    ASSERT_EQ(arena->nav_points.size(), 2u);
    EXPECT_EQ(arena->nav_points[1], engine::Vec3(10.f, 0.f, 5.f));
    ASSERT_EQ(arena->start_points.size(), 1u);
    EXPECT_EQ(arena->start_points[0], engine::Vec3(0.f, 0.f, -10.f));

    // The walls close the ground in: each touches one edge from outside and spans it corner to corner.
    ASSERT_EQ(arena->walls.size(), 4u);
    for (const ArenaBox& w : arena->walls) {
        EXPECT_EQ(w.size.y, 3.f);
        EXPECT_EQ(w.position.y, 1.5f);
        // The distance from the centre to the wall's inner face. The ground is 40 by 30, so that
        // face must lie at x = 20 or z = 15; a wall 1 thick centred at x = 20.5 gives 20.5 - 0.5 =
        // 20.
        const float inner_x = std::abs(w.position.x) - w.size.x * 0.5f;
        const float inner_z = std::abs(w.position.z) - w.size.z * 0.5f;
        // One pair of walls has to cover the ground's 30 in z. The other must reach 40 plus a
        // thickness of 1 at both ends, 42 in x, or the corners would stay open.
        EXPECT_TRUE((inner_x == 20.f && w.size.z >= 30.f) || (inner_z == 15.f && w.size.x >= 42.f));
    }

    const engine::NavMeshInput in = to_nav_input(*arena);
    ASSERT_EQ(in.ground.size(), 1u);
    EXPECT_EQ(in.ground[0].size, arena->ground.size);
    EXPECT_EQ(in.obstacles.size(), 5u);  // four walls and the box
    // The last obstacle has the box's rotation, which pins the order: walls first, then the file's
    // own obstacles.
    EXPECT_EQ(in.obstacles.back().rotation_y, 30.f);
}

TEST_F(ArenaFileTest, MalformedFilesNameTheFileAndTheProblem) {
    struct Case {
        const char* name;
        std::string text;
        std::string problem;
    };
    // Some cases depend on small details. 1e999 is too large for a double and fails in the JSON
    // parser, while -1e39 fits a double but not a float, so it gets past the parser and is refused
    // later. Where "nav" or "obstacles" becomes a number, the old array moves to an unused key so
    // that the text stays valid JSON. The pattern "30," matches the rotation, as the 30 in the
    // ground size is followed by a bracket.
    const Case cases[] = {
        {"invalid JSON", replaced(kValid, "\"walls\"", "walls"), "invalid JSON: parse error at line 3, column 3"},
        {"number too large for JSON", replaced(kValid, "[-10, 0, 0]", "[-10, 1e999, 0]"), "invalid JSON: number overflow"},
        {"not an object", "[1, 2, 3]", "top level must be an object"},
        {"missing ground", replaced(kValid, "\"ground\"", "\"grund\""), "ground is missing"},
        {"missing nav", replaced(kValid, "\"nav\"", "\"navs\""), "nav is missing"},
        {"missing start points", replaced(kValid, "\"start_pos\"", "\"start\""), "start_pos is missing"},
        {"missing wall height", replaced(kValid, "\"height\": 3, ", ""), "walls.height is missing"},
        {"wrong type", replaced(kValid, "[10, 0, 5]", "\"east\""), "nav[1].position must be 3 numbers"},
        {"too few numbers", replaced(kValid, "[10, 0, 5]", "[10, 0]"), "nav[1].position must be 3 numbers"},
        {"nav not an array", replaced(kValid, "\"nav\": [", "\"nav\": 5, \"old\": ["), "nav must be an array"},
        {"no nav points", replaced(kValid, R"([{"position": [-10, 0, 0]}, {"position": [10, 0, 5]}])", "[]"),
         "nav must hold at least one point"},
        {"no start points", replaced(kValid, R"([{"position": [0, 0, -10]}])", "[]"),
         "start_pos must hold at least one point"},
        {"not finite as a float", replaced(kValid, "[0, 0, -10]", "[0, 0, -1e39]"),
         "start_pos[0].position must be finite numbers"},
        {"negative size", replaced(kValid, "[2, 3, 4]", "[2, -3, 4]"), "obstacles[0].size must be 3 positive numbers"},
        {"zero ground", replaced(kValid, "[40, 30]", "[40, 0]"), "ground.size must be 2 positive numbers"},
        {"rotation not a number", replaced(kValid, "30,", "\"30\","), "obstacles[0].rotation_y must be a number"},
        {"colour out of range", replaced(kValid, "[1, 0, 0, 1]", "[2, 0, 0]"),
         "obstacles[0].color must be 3 or 4 numbers from 0 to 1"},
        {"obstacles not an array", replaced(kValid, "\"obstacles\": [", "\"obstacles\": 7, \"x\": ["),
         "obstacles must be an array"},
    };
    for (const Case& c : cases) {
        const std::string path = write("bad.json", c.text);
        const auto arena = read_arena_file(path);
        EXPECT_FALSE(arena) << c.name;
        const std::string prefix = "arena file " + path + ": " + c.problem;
        // Only the start is compared, which leaves room for further detail after the problem, such
        // as the JSON parser's own wording.
        EXPECT_EQ(arena.error.substr(0, prefix.size()), prefix) << c.name;
    }
}

TEST_F(ArenaFileTest, MissingFileAndUnsafeSceneNames) {
    const auto missing = read_arena_file("assets/arenas/MAP_9.json");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.error, "arena file assets/arenas/MAP_9.json: cannot open: missing");
    const auto folder = read_arena_file(::testing::TempDir());  // a folder, not a file
    EXPECT_FALSE(folder);
    EXPECT_EQ(folder.error, "arena file " + ::testing::TempDir() + ": cannot open: not a regular file");
    // A FIFO is refused without waiting for a writer; a file past the cap is not read whole.
    const std::string fifo = ::testing::TempDir() + "arena-fifo.json";
    // A FIFO left by an interrupted run would make mkfifo fail because the name exists.
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Nothing opens the other end, so a plain blocking open for reading would hang the test here.
    EXPECT_EQ(read_arena_file(fifo).error, "arena file " + fifo + ": cannot open: not a regular file");
    // It was not made through write(), so TearDown does not know about it.
    std::filesystem::remove(fifo);
    const std::string huge = write("huge.json", "{}");
    // One byte over the cap, the smallest size that must be refused. The added bytes are zeros,
    // but the expected message is about size, not about JSON.
    std::filesystem::resize_file(huge, engine::max_arena_file_size + 1);
    EXPECT_EQ(read_arena_file(huge).error, "arena file " + huge + ": cannot open: larger than 4194304 bytes");

    const std::string path = arena_path("MAP_2");
    EXPECT_TRUE(path.ends_with("/arenas/MAP_2.json")) << path;
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
    // Empty names, path separators, dots and spaces must all give an empty path, so a scene name
    // cannot lead out of the arenas folder.
    for (const char* name : {"", "../MAP_1", "MAP_1/../../x", "/etc/passwd", "MAP 1", "MAP_1.json"})
        EXPECT_EQ(arena_path(name), "") << name;
    // The empty path from a refused name goes straight into the reader, which has to report it as
    // an error of its own.
    const auto unsafe = read_arena_file(arena_path("../MAP_1"));
    EXPECT_FALSE(unsafe);
    EXPECT_EQ(unsafe.error, "arena file (no path): cannot open");
}

}  // namespace
}  // namespace content
