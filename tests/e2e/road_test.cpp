// The whole road of a player, headless, in a temporary data folder: the program from the menu to a
// result; then menu, match, bonus, result, exit to the menu, store, choose a skin, back, twice; then
// the program again, which finds it all in the files.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/autoplay.h"
#include "content/content.h"
#include "content/scene_hud.h"
#include "content/scene_menu.h"
#include "content/scene_store.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/input_field.h"
#include "engine/ui/ui_actions.h"
#include "frontend/MAIN.h"
#include "match/GAME_SUPER.h"
#include "platform/data_folder.h"
#include "profile/profile_test_support.h"
#include "profile/single_value_file.h"
#include "support/program_run.h"

namespace {

constexpr float kDt = 1.f / 60.f;
const std::string kName = "한글Name";

using test_support::ProgramRun;
using test_support::run_program;
using test_support::slurp;

class Road : public ::testing::Test {
protected:
    std::string file(const char* name) const { return dir.file(name); }
    int32_t stored_int(const char* name) const {
        return profile::read_int32_file(profile_test::read_bytes(file(name))).value.value_or(INT32_MIN);
    }
    profile::Bytes name_bytes(const std::string& name) const { return *profile::encode_string_file(name).value; }

    // The profile files agree with the values in memory, and the total holds at least the best score.
    void expect_files_agree() const {
        EXPECT_EQ(stored_int("selectplayer.dat"), GAME_SUPER::SelectPlayer_num);
        EXPECT_EQ(stored_int("TobScore.dat"), GAME_SUPER::TopScore);
        EXPECT_EQ(stored_int("Total_Score.dat"), GAME_SUPER::Total_Score);
        EXPECT_GE(GAME_SUPER::Total_Score, GAME_SUPER::TopScore);
        EXPECT_EQ(profile_test::read_bytes(file("PlayerName.dat")), name_bytes(*GAME_SUPER::Real_Player_name));
    }

    profile_test::TempFolder dir;
};

std::vector<std::string> loaded(const engine::World& w) {
    std::vector<std::string> names;
    for (const auto& s : w.loaded_scenes()) names.push_back(s->name());
    return names;
}

// Runs frames until the menu is up and its creation step has run.
bool wait_for_menu(engine::World& w) {
    for (int f = 0; f < 600; ++f) {
        if (const MAIN* m = w.find_first<MAIN>(); m && m->started()) return true;
        w.step(kDt);
    }
    return false;
}

MAIN& menu(engine::World& w) { return *w.find_first<MAIN>(); }
std::string preview_name(engine::World& w) {
    const engine::Object* anchor = menu(w).MP_Pos1.get();
    return anchor && !anchor->children().empty() ? anchor->children().front()->name : "";
}

TEST_F(Road, MenuMatchResultBonusMenuStoreMenuAgainAndAgain) {
    // 1. The program: from the menu to a result, with a Hangul name typed into the field.
    const ProgramRun first = run_program({"--headless", "--autoplay", "--name", kName, "--data-dir", dir.str(), "--seed", "5"},
                                  dir.str());
    ASSERT_EQ(first.status, 0) << slurp(dir.file("stderr.txt"));
    EXPECT_EQ(first.out.rfind("arena: MAP_", 0), 0u) << first.out;
    EXPECT_NE(first.out.find("\nresult: "), std::string::npos) << first.out;
    EXPECT_EQ(profile_test::read_bytes(file("PlayerName.dat")), name_bytes(kName));
    for (const char* f : {"selectplayer.dat", "TobScore.dat", "Total_Score.dat"})
        EXPECT_EQ(profile_test::read_bytes(file(f)).size(), 54u) << f;
    EXPECT_EQ(stored_int("TobScore.dat"), stored_int("Total_Score.dat")) << "one match credited once";

    // 2. The same player again, in a live world, through every screen, twice.
    platform::set_persistent_data_path(dir.str());
    GAME_SUPER::Class_Init();
    engine::Random::seed(5);
    engine::World world;
    content::register_content(world);
    engine::scenes(world).set_threaded(false);
    ASSERT_TRUE(engine::scenes(world).load("Main"));
    engine::scenes(world).apply_pending();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        ASSERT_TRUE(wait_for_menu(world));
        EXPECT_EQ(menu(world).Main_Player_name->text, kName) << "the stored name comes back";
        const int32_t total_before = GAME_SUPER::Total_Score;

        // Play with the autopilot: it presses play, steers, takes the bonus and reads the result.
        content::ContentOptions options;
        options.autoplay = true;
        options.bonus = true;
        content::Autoplay autoplay(options);
        int frames = 0;
        for (; !autoplay.finished() && frames < 20000; ++frames) {
            autoplay.before_frame(world);
            world.step(kDt);
        }
        ASSERT_TRUE(autoplay.finished()) << "no result after " << frames << " frames";
        EXPECT_GE(GAME_SUPER::Total_Score, total_before);
        expect_files_agree();

        // Exit to the menu through the loading screen.
        ASSERT_TRUE(engine::press_button(world, content::hud_names::kOverExitBtn) ||
                    engine::press_button(world, content::hud_names::kEndExitBtn));
        ASSERT_TRUE(wait_for_menu(world));
        EXPECT_EQ(loaded(world), std::vector<std::string>{"Main"});
        EXPECT_TRUE(GAME_SUPER::Get_List().empty()) << "the registry is cleared on the way out";

        // Store: choose a skin and go back.
        const int skin = round == 1 ? 5 : 2;
        ASSERT_TRUE(engine::press_button(world, content::menu_names::kStore));
        world.step(kDt);
        ASSERT_TRUE(engine::press_button(world, content::skin_button_name(skin)));
        world.step(kDt);
        ASSERT_TRUE(engine::press_button(world, content::store_names::kSelect));
        ASSERT_TRUE(engine::press_button(world, content::store_names::kBack));
        ASSERT_TRUE(wait_for_menu(world));
        EXPECT_EQ(stored_int("selectplayer.dat"), skin);
        EXPECT_EQ(preview_name(world), "MAIN_Player " + std::to_string(skin));
        expect_files_agree();
    }

    // 3. The program once more: it finds the name, the skin and the scores in the files.
    const int32_t top = GAME_SUPER::TopScore;
    const int32_t total = GAME_SUPER::Total_Score;
    const ProgramRun last = run_program({"--headless", "--data-dir", dir.str(), "--frames", "3", "--dump-state",
                                  dir.file("state.json")}, dir.str());
    ASSERT_EQ(last.status, 0) << slurp(dir.file("stderr.txt"));
    const nlohmann::json state = nlohmann::json::parse(slurp(dir.file("state.json")));
    EXPECT_EQ(state["scenes"], nlohmann::json::array({"Main"}));
    EXPECT_EQ(state["profile"]["SelectPlayer_num"], 2);
    EXPECT_EQ(state["profile"]["TopScore"], top);
    EXPECT_EQ(state["profile"]["Total_Score"], total);
    bool field_seen = false;
    bool preview_seen = false;
    for (const auto& o : state["objects"]) {
        if (o["components"].contains("InputField")) {
            EXPECT_EQ(o["components"]["InputField"]["text"], kName);
            field_seen = true;
        }
        if (o["name"] == "MAIN_Player 2" && o["active_in_hierarchy"] == true) preview_seen = true;
    }
    EXPECT_TRUE(field_seen);
    EXPECT_TRUE(preview_seen);
}

}  // namespace
