#pragma once
// Shared by the match scene tests: a real world with the game's content and an arena loaded with a
// fixed seed and frame time, plus ways to find runners, segments and pickups and to put things
// next to a runner.
//
//   TempFolder      an empty data folder for the profile, removed afterwards
//   ArenaMatch      fixture: start() loads an arena and runs the setup frame; step(), run_for()
//                   leaders, human(), bots(), runners(), segments_named(), pickups()
//                   place_segment()  a segment from the template, named as asked, at a point
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "content/content.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/nav/nav_world.h"
#include "engine/scene/scene_manager.h"
#include "hud/GAME_MENU.h"
#include "match/GAME_SUPER.h"
#include "match/Player.h"
#include "match/Plus_Item.h"
#include "platform/data_folder.h"
#include "support/temp_folder.h"

namespace match_test {

inline constexpr float kDt = 1.f / 60.f;
inline constexpr uint64_t kSeed = 20240611;
inline constexpr int kFramesPerDrop = 12;  // 0.2 s at 60 frames a second

using test_support::TempFolder;

inline float flat_distance(engine::Vec3 a, engine::Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

class ArenaMatch : public ::testing::Test {
protected:
    // Loads `arena` and steps until setup has run: the leaders exist and have run their creation
    // step, nothing has been dropped yet.
    void start(const std::string& arena = "MAP_1", uint64_t seed = kSeed, float dt = kDt) {
        world_.reset();
        world_ = std::make_unique<engine::World>();
        content::register_content(*world_);
        engine::scenes(*world_).set_threaded(false);
        platform::set_persistent_data_path(data_.str());
        GAME_SUPER::Class_Init();
        GAME_SUPER::Real_Player_name = human_name;
        GAME_SUPER::SelectPlayer_num = human_skin;
        GAME_MENU::GAMER_OVER = false;
        engine::Random::seed(seed);
        dt_ = dt;
        ASSERT_TRUE(engine::scenes(*world_).load(arena));
        step();  // the arena comes in at the end of this frame
        step();  // setup, then every leader's creation step
        leaders = runners();
        ASSERT_EQ(leaders.size(), 12u);
        setup_frame = world_->time().frame;
    }

    void TearDown() override {
        world_.reset();
        GAME_SUPER::Class_Init();
        GAME_MENU::GAMER_OVER = false;
    }

    engine::World& world() { return *world_; }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world_->step(dt_);
    }
    void run_for(float seconds) { step(int(std::lround(seconds / dt_))); }
    uint64_t frames_since_setup() const { return world_->time().frame - setup_frame; }

    Player& human() { return *leaders.front(); }
    std::vector<Player*> bots() { return {leaders.begin() + 1, leaders.end()}; }

    // Every live runner (inactive ones included), in creation order.
    std::vector<Player*> runners() const {
        std::vector<Player*> out;
        for (engine::Object* o : world_->all_objects())
            if (auto* p = o->get<Player>()) out.push_back(p);
        return out;
    }

    std::vector<engine::Object*> with_tag_named(const char* tag, const std::string& name) const {
        std::vector<engine::Object*> out;
        for (engine::Object* o : world_->find_with_tag(tag))
            if (o->name == name) out.push_back(o);
        return out;
    }
    std::vector<engine::Object*> segments_named(const std::string& name) const { return with_tag_named("tail", name); }
    std::vector<engine::Object*> named(const std::string& name) const {
        std::vector<engine::Object*> out;
        for (engine::Object* o : world_->all_objects())
            if (o->name == name && o->active_in_hierarchy()) out.push_back(o);
        return out;
    }
    std::vector<Plus_Item*> pickups() const {
        std::vector<Plus_Item*> out;
        for (engine::Object* o : world_->all_objects())
            if (auto* p = o->get<Plus_Item>()) out.push_back(p);
        return out;
    }

    // A trail segment made from the runner template's segment template, as a runner would drop it
    // but without its expiry: it keeps `name` until the test changes it.
    engine::Object& place_segment(engine::Vec3 at, const std::string& name) {
        engine::Object* s = world_->instantiate(world_->resources().load("Player/Tail"), at, engine::identity_rotation());
        EXPECT_NE(s, nullptr);
        s->name = name;
        return *s;
    }
    // Overlapping the runner's body, a little above its feet.
    engine::Object& place_segment_on(Player& p, const std::string& name) {
        return place_segment(p.transform().position() + engine::Vec3(0.f, 0.5f, 0.f), name);
    }

    // The runner stands still from now on (its agent stopped), so contacts stay where they are put.
    static void hold(Player& p) { p.object().get<engine::NavAgent>()->set_is_stopped(true); }

    static int score_of(const std::string& team) {
        const Player_Info* info = GAME_SUPER::Get_List().find(team);
        return info ? info->Player_Score : -1;
    }
    static std::vector<int> all_scores() {
        std::vector<int> out;
        for (const auto& info : GAME_SUPER::Get_List().records()) out.push_back(info->Player_Score);
        return out;
    }

    std::string human_name = "Tester";
    int human_skin = 1;
    std::vector<Player*> leaders;   // the twelve leaders in creation order, the human first
    uint64_t setup_frame = 0;

    engine::LogCapture log;   // keeps the match's debug lines out of the test output; tests may read it

private:
    TempFolder data_;
    std::unique_ptr<engine::World> world_;
    float dt_ = kDt;
};

}  // namespace match_test
