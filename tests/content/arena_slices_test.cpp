// An arena's background load in slices: with the shipped bake it is taken on the frame it was asked
// for, as a load in one piece was; without one the mesh is built a phase a frame and comes out as
// the bake the build step made in one call.
#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/arena_nav.h"
#include "content/arena_prepare.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "support/temp_folder.h"

namespace content {
namespace {

std::string tile_bytes(const engine::NavMesh& mesh) {
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh.detour())->getTile(0);
    return {reinterpret_cast<const char*>(tile->data), static_cast<size_t>(tile->dataSize)};
}

TEST(ArenaSlices, TheShippedBakeIsTakenAtOnceAMeshBuiltAtLoadIsTheBakeAPhaseAFrame) {
    test_support::TempFolder empty("ta-no-bake");
    struct Case {
        const char* name;
        std::string folder;
        uint64_t taken_at;   // the frame's end at which the prepared arena is taken
        const char* note;
    };
    const Case cases[] = {
        {"shipped bake", baked_data_dir(), 1, ""},
        {"no bake", empty.str(), ArenaNavLoad::kMostSteps, "built at load: bake missing"},
    };
    for (const char* scene : {"MAP_1", "MAP_2", "MAP_3", "MAP_4"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(scene) + ", " + c.name);
            std::string note;
            const auto reference = arena_nav_mesh(baked_data_dir(), scene, *read_arena_file(arena_path(scene)), note);
            ASSERT_TRUE(reference) << reference.error;
            ASSERT_EQ(note, "");

            engine::World w;
            engine::scenes(w).set_threaded(false);
            engine::ScenePayload built;
            engine::scenes(w).register_scene(
                "Arena", engine::SceneDef{nullptr,
                                          [&built](engine::World&, engine::Scene&, const engine::ScenePayload& p) { built = p; },
                                          [&] { return arena_prepare(scene, c.folder); }});
            auto load = engine::scenes(w).load_async("Arena");
            ASSERT_TRUE(load);
            load->allow_activation = false;
            std::vector<float> progress{load->progress()};
            uint64_t taken_at = 0;
            for (uint64_t f = 1; f <= 20 && !taken_at; ++f) {
                w.step(1.f / 60.f);
                if (load->progress() >= 0.9f) taken_at = f;
                else progress.push_back(load->progress());
            }
            EXPECT_EQ(taken_at, c.taken_at);
            EXPECT_FLOAT_EQ(progress.front(), 0.3f * 0.9f) << "the file is read when the load is asked for";
            for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]) << i;
            load->allow_activation = true;
            w.step(1.f / 60.f);
            ASSERT_TRUE(built);
            const auto& arena = *std::static_pointer_cast<ArenaPrepared>(built);
            EXPECT_EQ(arena.note, *c.note ? "navigation mesh of " + std::string(scene) + " " + c.note : "");
            ASSERT_TRUE(arena.mesh);
            EXPECT_EQ(tile_bytes(*arena.mesh), tile_bytes(**reference));
            EXPECT_EQ(arena.desc.file_hash, read_arena_file(arena_path(scene))->file_hash);
        }
}

}  // namespace
}  // namespace content
