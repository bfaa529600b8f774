// The autopilot on a result panel: presses the panel's bonus button and watches the video when
// asked, then prints the result (arena, game over or time up, the panel's texts, the standings).
#include <cstdio>
#include <string>
#include <vector>

#include "content/autoplay_steps.h"
#include "content/scene_hud.h"
#include "engine/core/handles.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_actions.h"
#include "engine/ui/utf8.h"
#include "engine/ui/widgets.h"
#include "hud/GAME_MENU.h"
#include "hud/standings.h"
#include "platform/rewarded_video.h"

namespace content {

namespace {

// An empty ref counts as hidden, and so does an object whose parent is inactive.
bool shown(engine::ObjectRef ref) {
    const engine::Object* o = ref.get();
    return o && o->active_in_hierarchy();
}

// A missing label gives an empty string, so its line is still printed and the output keeps its
// shape.
std::string text_of(const engine::ComponentRef<engine::Text>& ref) {
    const engine::Text* t = ref.get();
    return t ? engine::printable_text(t->text) : std::string();
}

std::string bonus_text(engine::ObjectRef display) {
    const engine::Object* o = display.get();
    const engine::Object* label = o ? o->child(hud_names::kBonusText) : nullptr;
    const engine::Text* t = label ? label->get<engine::Text>() : nullptr;
    return t ? engine::printable_text(t->text) : std::string();
}

// rfind with position 0 is a starts-with test: "MAP_3" matches, "X_MAP_3" does not. The first
// loaded arena wins; without one the active scene's name is used, and without that an empty
// string.
std::string arena_name(const engine::World& world) {
    for (const auto& scene : world.loaded_scenes())
        if (scene->name().rfind("MAP_", 0) == 0) return scene->name();
    return world.active_scene() ? world.active_scene()->name() : std::string();
}

void print_result(const engine::World& world, const GAME_MENU& hud, bool game_over, bool bonus) {
    std::string out = "arena: " + arena_name(world) + "\n";
    out += std::string("result: ") + (game_over ? "game over" : "time up") + "\n";
    if (game_over) {
        out += text_of(hud.Top_Score) + "\n" + text_of(hud.you_Score) + "\n";
    } else {
        out += "place: " + text_of(hud.END_LV_Text) + "\n";
        out += text_of(hud.END_Top_Score) + "\n" + text_of(hud.END_you_Score) + "\n";
    }
    if (bonus) out += "bonus: " + bonus_text(game_over ? hud.over_bonuspan : hud.end_bonuspan) + "\n";
    out += "standings:\n";
    // The place is simply the row's position in result_standings(), so equal scores still get
    // different numbers.
    int32_t place = 1;
    for (const Player_Info& e : hud.result_standings())
        out += board_row_text(place++, e.Player_Score, engine::printable_text(e.Player_Name)) + "\n";
    // The whole result goes out in one write and is flushed at once, so a reader on a pipe need
    // not wait for the process to end.
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
}

// The panel the player sees, if a result panel shows: game over is drawn above time up.
GAME_MENU* shown_result(engine::World& world, bool& game_over) {
    // game_over is written only when a started HUD exists, so callers must initialise it.
    GAME_MENU* hud = world.find_first<GAME_MENU>();
    if (!hud || !hud->started()) return nullptr;   // the panels are hidden by the creation step
    game_over = shown(hud->GaemOver_Pan);
    return game_over || shown(hud->END_Pan) ? hud : nullptr;
}

}  // namespace

bool print_shown_result(engine::World& world, bool bonus) {
    bool game_over = false;
    const GAME_MENU* hud = shown_result(world, game_over);
    if (hud) print_result(world, *hud, game_over, bonus);
    return hud != nullptr;
}

// Spread over frames when the bonus is asked for: the first frame with the panel presses the
// button, later ones wait while the video overlay exists, and the first without it prints. The
// HUD's id is stored before the press is tried, so a failed press is logged once, not repeated,
// and the result is still printed on a later frame.
bool Result_Pilot::step(engine::World& world, const ContentOptions& options, bool& finished) {
    bool game_over = false;
    GAME_MENU* hud = shown_result(world, game_over);
    if (!hud) return false;

    if (options.bonus) {
        if (bonus_pressed != hud->id()) {
            bonus_pressed = hud->id();
            const char* button = game_over ? hud_names::kOverBonusBtn : hud_names::kEndBonusBtn;
            if (!engine::press_button(world, button)) engine::log_line("autoplay: could not press the bonus button");
            return true;
        }
        if (world.find(platform::kVideoOverlayName)) return true;   // watched to the end
    }
    print_result(world, *hud, game_over, options.bonus);
    // A new world can hand out the same ids again, so the remembered one is dropped.
    bonus_pressed = {};
    finished = true;
    return true;
}

}  // namespace content
