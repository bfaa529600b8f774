/*
 * Runs the menu from profile load to scene change. start() reads the profile first, then fills the
 * preview and the name field from the values in GAME_SUPER; update() only turns the table. Clicks
 * leave through the scene manager, and play goes by way of Loding::SC, so the loading screen picks
 * the arena. Object references are looked up at each use and skipped when null.
 */
#include "frontend/MAIN.h"

#include <nlohmann/json.hpp>

#include "engine/core/dump.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/input_field.h"
#include "frontend/Loding.h"
#include "match/GAME_SUPER.h"
#include "platform/quit.h"

std::string MAIN::preview_path(int32_t n) { return "Player/" + GAME_SUPER::skin_model_name(n); }

void MAIN::start() {
    GAME_SUPER::First_Data();

    engine::World& world = object().world();
    if (engine::Object* anchor = MP_Pos1.get()) {
        // A missing template is logged by the loader; the menu then simply shows no preview.
        const engine::Template preview = world.resources().load(preview_path(GAME_SUPER::SelectPlayer_num));
        if (engine::Object* model = world.instantiate(preview, anchor->transform().position(), anchor->transform().rotation()))
            model->set_parent(anchor, true);
    }

    if (engine::InputField* field = Main_Player_name.get()) {
        // A missing saved name and an empty one both end up as "Player".
        field->text = GAME_SUPER::Real_Player_name.value_or("");
        if (field->text.empty()) field->text = "Player";
    }

    if (engine::Object* panel = Review_Pan.get()) panel->set_active(false);
}

void MAIN::update() {
    // The same turn every frame, worked out once: a menu left open (or replayed) runs this a lot.
    static const engine::Quat turn = engine::euler_degrees(0.f, kTurnPerFrame, 0.f);
    if (engine::Object* turntable = Main_MP.get()) {
        engine::Transform& t = turntable->transform();
        // Multiplying on the right turns about the table's own axis. A step of -1 degree makes a
        // full turn in 360 frames, 6 seconds at 60 frames a second.
        t.set_local_rotation(t.local_rotation() * turn);
    }
}

void MAIN::Click_GamePlay() {
    const engine::InputField* field = Main_Player_name.get();
    const std::string name = field ? field->text : std::string();
    // Copied before the overwrite, so a failed save can put the earlier name, or its absence, back
    // in memory; play goes on either way.
    const std::optional<std::string> saved = GAME_SUPER::Real_Player_name;
    GAME_SUPER::Real_Player_name = name;
    if (!GAME_SUPER::Save_Real_Player_nam(name)) GAME_SUPER::Real_Player_name = saved;  // keep what the file holds
    Loding::SC = "MAP";
    engine::scenes(object().world()).load("Loding");
}

void MAIN::Click_Store() { engine::scenes(object().world()).load("Store"); }

void MAIN::Click_bye() { platform::request_quit(); }

void MAIN::Click_Review_NO() {
    if (engine::Object* panel = Review_Pan.get()) panel->set_active(false);
}

void MAIN::Click_Review_OK() {}

void MAIN::dump_fields(nlohmann::json& out) const {
    out["MP_Pos1"] = engine::dump_ref(MP_Pos1);
    out["Main_MP"] = engine::dump_ref(Main_MP);
    out["Main_Player_name"] = engine::dump_ref(Main_Player_name.id);
    out["Review_Pan"] = engine::dump_ref(Review_Pan);
}
