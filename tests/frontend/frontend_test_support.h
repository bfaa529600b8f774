#pragma once
// Shared by the front-end scene tests: a real world with the game's content in a fresh data folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/content.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "match/GAME_SUPER.h"
#include "platform/data_folder.h"
#include "platform/quit.h"
#include "profile/profile_test_support.h"
#include "profile/single_value_file.h"

namespace frontend_test {

constexpr float kDt = 1.f / 60.f;

class FrontEnd : public ::testing::Test {
protected:
    void SetUp() override {
        platform::set_persistent_data_path(dir.str());
        platform::reset_quit();
        GAME_SUPER::Class_Init();
        content::register_content(world);
    }
    void TearDown() override { platform::reset_quit(); }

    // Loads a scene by name and runs the frames until its creation steps have run.
    void open(const std::string& scene) {
        ASSERT_TRUE(engine::scenes(world).load(scene));
        step(2);
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.step(kDt);
    }
    std::vector<std::string> loaded() const {
        std::vector<std::string> names;
        for (const auto& s : world.loaded_scenes()) names.push_back(s->name());
        return names;
    }

    // Profile files as the game writes them.
    std::string file(const char* name) const { return dir.file(name); }
    void write_int(const char* name, int32_t v) { profile_test::write_bytes(file(name), profile::encode_int32_file(v)); }
    void write_name(const std::string& v) {
        profile_test::write_bytes(file("PlayerName.dat"), *profile::encode_string_file(v).value);
    }
    std::string stored_name() const {
        const auto r = profile::read_string_file(profile_test::read_bytes(file("PlayerName.dat")));
        return r.value.value_or("<unreadable>");
    }
    int32_t stored_int(const char* name) const {
        const auto r = profile::read_int32_file(profile_test::read_bytes(file(name)));
        return r.value.value_or(INT32_MIN);
    }

    profile_test::TempFolder dir;
    engine::World world;
};

}  // namespace frontend_test
