#pragma once
// A small arena for the HUD tests: teams registered straight into the registry (the first is the
// human's), a human leader with touch steering, and the real HUD scene loaded on top.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/scene_hud.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/widgets.h"
#include "frontend/Loding.h"
#include "hud/GAME_MENU.h"
#include "match/GAME_SUPER.h"
#include "match/Player_Control.h"
#include "platform/data_folder.h"
#include "profile/profile_test_support.h"
#include "profile/single_value_file.h"

namespace hud_test {

constexpr float kDt = 1.f / 60.f;
constexpr int kFramesPerSecond = 60;

struct Team {
    std::string name;
    int32_t score = 0;
    engine::Color color{1.f, 1.f, 1.f, 1.f};
};

class HudMatch : public ::testing::Test {
protected:
    profile_test::TempFolder dir;
    engine::World world;
    std::vector<Team> teams{{"Player", 0, {1.f, 0.f, 0.f, 1.f}}};

    void SetUp() override {
        platform::set_persistent_data_path(dir.str());
        GAME_SUPER::Class_Init();
        GAME_MENU::GAMER_OVER = false;
        GAME_MENU::Timer_YN = false;
        GAME_MENU::Player_Name.clear();
        Loding::SC.clear();
        engine::scenes(world).set_threaded(false);
        content::register_content(world);
        engine::scenes(world).register_scene("HUD_Fixture", engine::SceneDef{nullptr, [this](engine::World& w, engine::Scene&,
                                                                                      const engine::ScenePayload&) {
                                                                          build_arena(w);
                                                                      }});
    }

    // Loads the arena and the HUD, then runs frame 1, in which the HUD's creation step runs.
    GAME_MENU& start_match() {
        engine::scenes(world).load("HUD_Fixture");
        engine::scenes(world).apply_pending();   // the arena, which asks for the HUD
        engine::scenes(world).apply_pending();   // the HUD
        before_first_frame();
        world.step(kDt);
        GAME_MENU* hud = world.find_first<GAME_MENU>();
        EXPECT_NE(hud, nullptr);
        return *hud;
    }
    virtual void before_first_frame() {}

    GAME_MENU& hud() { return *world.find_first<GAME_MENU>(); }
    // What the clock's last step does, without waiting two minutes for it.
    void time_up() {
        object("END_Pan")->set_active(true);
        hud().Game_END();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kDt);
    }
    // Runs until the clock's step k has run (step k falls in frame 1 + 60 k).
    void run_to_step(int k) { frames(int(1 + kFramesPerSecond * k - world.time().frame)); }

    // Any object of that name, shown or hidden.
    engine::Object* object(const std::string& name) {
        for (engine::Object* o : world.all_objects())
            if (o->name == name) return o;
        return nullptr;
    }
    bool shown(const std::string& name) {
        engine::Object* o = object(name);
        return o && o->active_in_hierarchy();
    }
    std::string text(const std::string& name) {
        engine::Object* o = object(name);
        engine::Text* t = o ? o->get<engine::Text>() : nullptr;
        return t ? t->text : "<no text " + name + ">";
    }
    std::string bonus_text(const std::string& display) { return object(display)->child("BONUS_txt")->get<engine::Text>()->text; }

    void set_score(const std::string& team, int32_t score) { GAME_SUPER::Get_List().find(team)->Player_Score = score; }
    Player_Control* leader() { return world.find_first<Player_Control>(); }

    // The value of a profile file ("/TobScore.dat"), or nothing when it was never written.
    std::optional<int32_t> file_value(const std::string& suffix) {
        const profile::Bytes bytes = profile_test::read_bytes(dir.str() + suffix);
        if (bytes.empty()) return std::nullopt;
        return profile::read_int32_file(bytes).value;
    }
    bool file_exists(const std::string& suffix) { return std::filesystem::exists(dir.str() + suffix); }

    std::vector<std::string> loaded_scenes() const {
        std::vector<std::string> names;
        for (const auto& s : world.loaded_scenes()) names.push_back(s->name());
        return names;
    }

private:
    void build_arena(engine::World& w) {
        w.create_object("Leader").add<Player_Control>();
        for (const Team& t : teams) {
            GAME_SUPER::ADD_Info(t.name);
            auto mat = std::make_shared<engine::Material>();
            mat->color = t.color;
            GAME_SUPER::Set_MAT(t.name, mat);
            set_score(t.name, t.score);
        }
        GAME_SUPER::Play_YN = true;
        GAME_MENU::Player_Name = teams.front().name;
        engine::scenes(w).load("GAME_MENU", engine::LoadMode::Additive);
    }
};

}  // namespace hud_test
