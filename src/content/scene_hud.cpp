#include "content/scene_hud.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "content/sound_switch.h"
#include "content/widget_kit.h"
#include "engine/core/dump.h"
#include "engine/core/log.h"
#include "engine/core/renderer.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "frontend/Loding.h"
#include "hud/ADS_SUPER.h"
#include "hud/GAME_MENU.h"
#include "hud/SCORE_Panel.h"

namespace content {

namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;
using engine::World;
using namespace hud_names;

constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kTop{0.5f, 1.f};
constexpr Vec2 kBottom{0.5f, 0.f};
constexpr Vec2 kTopLeft{0.f, 1.f};
constexpr Vec2 kTopRight{1.f, 1.f};
constexpr Vec2 kLeft{0.f, 0.5f};

constexpr Color kWhite{1.f, 1.f, 1.f, 1.f};
constexpr Color kGold{1.f, 0.86f, 0.3f, 1.f};
constexpr Color kShade{0.f, 0.f, 0.f, 0.45f};
constexpr Color kCard{0.14f, 0.17f, 0.28f, 0.96f};
constexpr Color kGreen{0.2f, 0.72f, 0.35f, 1.f};
constexpr Color kBlue{0.25f, 0.5f, 0.95f, 1.f};
constexpr Color kRed{0.8f, 0.28f, 0.28f, 1.f};

Object& rect(World& w, Object& parent, const std::string& name, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) {
    Object& o = w.create_object(name, &parent);
    engine::add_ui_rect(o, anchor, pivot, pos, size);
    return o;
}

engine::Text& text(World& w, Object& parent, const std::string& name, const std::string& content, Vec2 anchor,
                   Vec2 pos, Vec2 size, float font, Color color = kWhite) {
    Object& o = rect(w, parent, name, anchor, anchor == kTop ? kTop : kCentre, pos, size);
    auto& t = o.add<engine::Text>();
    t.text = content;
    t.font_size = font;
    t.color = color;
    return t;
}

// A backdrop that lets taps through to the arena.
void shade(Object& o) {
    auto& image = o.add<engine::Image>();
    image.color = kShade;
    image.raycast_target = false;
}

// A label on the left and a value on the right, on one line of a result panel.
engine::Text& value_line(World& w, Object& parent, const std::string& label, const std::string& value_name, float y) {
    Object& line = rect(w, parent, value_name + "_Line", kTop, kTop, {0.f, y}, {560.f, 60.f});
    text(w, line, value_name + "_Label", label, kCentre, {-140.f, 0.f}, {280.f, 60.f}, 34.f, kGold);
    return text(w, line, value_name, "-", kCentre, {140.f, 0.f}, {280.f, 60.f}, 44.f);
}

// The bonus display: its text child "BONUS_txt" shows the credited bonus.
Object& bonus_display(World& w, Object& panel, const std::string& name, float y) {
    Object& o = rect(w, panel, name, kTop, kTop, {0.f, y}, {560.f, 60.f});
    text(w, o, name + "_Label", "BONUS", kCentre, {-140.f, 0.f}, {280.f, 60.f}, 34.f, kGold);
    text(w, o, kBonusText, "-", kCentre, {140.f, 0.f}, {280.f, 60.f}, 44.f);
    return o;
}

Object& result_panel(World& w, Object& canvas, const std::string& name, const std::string& title, float height) {
    Object& panel = rect(w, canvas, name, kCentre, kCentre, {0.f, 0.f}, {680.f, height});
    panel.add<engine::Image>().color = kCard;
    text(w, panel, name + "_Title", title, kTop, {0.f, -20.f}, {640.f, 80.f}, 60.f, kGold);
    return panel;
}

// One board row: a colour swatch and its text; no image on the row itself, so the swatch is the
// first image found.
Object& build_row(World& w) {
    Object& row = w.create_object("Score_Row");
    engine::add_ui_rect(row, kTop, kTop, {0.f, 0.f}, {320.f, 46.f});
    rect(w, row, "Swatch", kLeft, kLeft, {8.f, 0.f}, {28.f, 28.f}).add<engine::Image>();
    auto& t = rect(w, row, "Row_Text", kLeft, kLeft, {46.f, 0.f}, {268.f, 46.f}).add<engine::Text>();
    t.font_size = 24.f;
    t.alignment = engine::TextAlign::MiddleLeft;
    return row;
}

void build_hud(World& w, engine::Scene&, const engine::ScenePayload&) {
    Object& canvas = w.create_object("GAME_MENU");
    canvas.add<engine::Canvas>();
    GAME_MENU& hud = canvas.add<GAME_MENU>();
    const engine::ComponentRef<GAME_MENU> ref = &hud;
    auto call = [ref](void (GAME_MENU::*op)()) {
        return [ref, op] {
            if (GAME_MENU* target = ref.get()) (target->*op)();
        };
    };

    // Clock at the top centre, board at the top left, menu button at the top right.
    Object& clock = rect(w, canvas, "Time_Main", kTop, kTop, {0.f, -16.f}, {320.f, 70.f});
    // Upright the top row has no room for all three: the clock goes under the menu button.
    engine::place_when_tall(clock, kTopRight, kTopRight, {-16.f, -102.f}, {320.f, 70.f});
    shade(clock);
    hud.Timer = &text(w, clock, "Timer", "Time 2 : 00", kCentre, {0.f, 0.f}, {320.f, 70.f}, 40.f);
    hud.Time_Main = clock.ref();

    Object& board = rect(w, canvas, "Borad", kTopLeft, kTopLeft, {16.f, -16.f}, {340.f, 310.f});
    shade(board);
    text(w, board, "Borad_Title", "TOP 5", kTop, {0.f, -6.f}, {320.f, 40.f}, 28.f, kGold);
    Object& rows = rect(w, board, kScorePanel, kTop, kTop, {0.f, -52.f}, {320.f, 250.f});
    rows.add<SCORE_Panel>().Score_Pan = w.resources().load(kRowTemplate);
    hud.Borad = board.ref();

    hud.Menu_Btn = caption_button(w, canvas, kMenuBtn, "MENU", kTopRight, kTopRight, {-16.f, -16.f}, {150.f, 70.f}, kBlue,
                          call(&GAME_MENU::Click_Menu)).ref();

    Object& menu = rect(w, canvas, "Pan", kCentre, kCentre, {0.f, 0.f}, {480.f, 340.f});
    menu.add<engine::Image>().color = kCard;
    text(w, menu, "Pan_Title", "MENU", kTop, {0.f, -20.f}, {440.f, 70.f}, 48.f, kGold);
    caption_button(w, menu, kReturnBtn, "RETURN", kCentre, kCentre, {0.f, 0.f}, {320.f, 90.f}, kGreen,
           call(&GAME_MENU::Click_Return_Game));
    caption_button(w, menu, kExitBtn, "EXIT", kCentre, kCentre, {0.f, -110.f}, {320.f, 90.f}, kRed,
           call(&GAME_MENU::Click_Exit_Game));
    // Just under the menu card, shown and hidden with it.
    add_sound_button(w, menu, kBottom, kTop, {0.f, -14.f}, {240.f, 60.f});
    hud.Pan = menu.ref();

    // Time up first, so that a game over in the clock's last second stays on top.
    // 520 high: clear of the clock on a 720-high window.
    Object& end = result_panel(w, canvas, "END_Pan", "TIME UP", 520.f);
    hud.END_LV_Text = &value_line(w, end, "PLACE", "END_LV_Text", -104.f);
    hud.END_Top_Score = &text(w, end, "END_Top_Score", "Top Score : 0", kTop, {0.f, -172.f}, {600.f, 56.f}, 38.f);
    hud.END_you_Score = &text(w, end, "END_you_Score", "Your Score : 0", kTop, {0.f, -228.f}, {600.f, 56.f}, 38.f);
    hud.end_bonuspan = bonus_display(w, end, "end_bonuspan", -292.f).ref();
    hud.end_Bonus_Btn = caption_button(w, end, kEndBonusBtn, "BONUS VIDEO", kBottom, kCentre, {-150.f, 75.f}, {280.f, 90.f},
                               kGreen, call(&GAME_MENU::Click_endgame_ReWard)).ref();
    caption_button(w, end, kEndExitBtn, "EXIT", kBottom, kCentre, {160.f, 75.f}, {240.f, 90.f}, kRed,
           call(&GAME_MENU::Click_Exit_Game));
    hud.END_Pan = end.ref();

    Object& over = result_panel(w, canvas, "GaemOver_Pan", "GAME OVER", 480.f);
    hud.Top_Score = &text(w, over, "Top_Score", "Top Score : 0", kTop, {0.f, -120.f}, {600.f, 56.f}, 38.f);
    hud.you_Score = &text(w, over, "you_Score", "Your Score : 0", kTop, {0.f, -180.f}, {600.f, 56.f}, 38.f);
    hud.over_bonuspan = bonus_display(w, over, "over_bonuspan", -250.f).ref();
    hud.over_Bonus_Btn = caption_button(w, over, kOverBonusBtn, "BONUS VIDEO", kBottom, kCentre, {-150.f, 75.f},
                                {280.f, 90.f}, kGreen, call(&GAME_MENU::Click_overgame_ReWard)).ref();
    caption_button(w, over, kOverExitBtn, "EXIT", kBottom, kCentre, {160.f, 75.f}, {240.f, 90.f}, kRed,
           call(&GAME_MENU::Click_Exit_Game));
    hud.GaemOver_Pan = over.ref();

    // Hidden from the start too: the HUD is drawn once before its creation step hides them.
    for (Object* panel : {&menu, &end, &over}) panel->set_active(false);

    // The bonus lives with the result panels it serves.
    w.create_object("ADS_SUPER").add<ADS_SUPER>();
}

void build_loading(World& w, engine::Scene&, const engine::ScenePayload&) {
    w.create_object("Main Camera").add<engine::Camera>().clear_color = {0.05f, 0.06f, 0.1f, 1.f};
    Object& canvas = w.create_object("Loding");
    canvas.add<engine::Canvas>();
    Loding& loding = canvas.add<Loding>();
    Object& back = w.create_object("Loding_Back", &canvas);
    back.add<engine::UiRect>().fill_parent();
    back.add<engine::Image>().color = {0.08f, 0.1f, 0.18f, 1.f};
    text(w, canvas, "Loding_Text", "LOADING...", kCentre, {0.f, 70.f}, {800.f, 90.f}, 56.f, kGold);
    rect(w, canvas, "Bar_Back", kCentre, kLeft, {-400.f, -40.f}, {800.f, 24.f}).add<engine::Image>().color =
        {0.2f, 0.22f, 0.3f, 1.f};
    // Pivot on the left edge: a growing x scale fills the bar to the right. 40 wide at scale 1,
    // 24 high at the y scale of 0.2 the screen writes.
    Object& bar = rect(w, canvas, kBar, kCentre, kLeft, {-400.f, -40.f}, {40.f, 120.f});
    bar.add<engine::Image>().color = {0.3f, 0.85f, 0.45f, 1.f};
    bar.transform().set_local_scale({0.f, 0.2f, 1.f});
    loding.Bar = bar.ref();
}

nlohmann::json team_names(const Player_List_Map& list) {
    nlohmann::json names = nlohmann::json::array();
    for (const auto& r : list.records()) names.push_back(r->Player_Name);
    return names;
}

}  // namespace

void register_hud(World& world) {
    world.resources().add_template(kRowTemplate, [](World& w) -> Object& { return build_row(w); });
    auto& scenes = engine::scenes(world);
    scenes.register_scene("GAME_MENU", engine::SceneDef{nullptr, build_hud});
    scenes.register_scene("Loding", engine::SceneDef{nullptr, build_loading});

    // A scene that cannot be prepared (a broken arena file) leaves the player on the loading
    // screen for ever; go back to the menu the usual way instead.
    scenes.on_load_failed = [&world](const std::string& scene, const std::string&) {
        if (scene == "Main" || scene == "Loding") return;
        engine::log_line("back to the menu: " + scene + " did not load");
        Loding::SC = "Main";
        engine::scenes(world).load("Loding");
    };

    engine::register_static(world, "Loding.SC", [] { return Loding::SC; });
    engine::register_static(world, "GAME_MENU.Timer_YN", [] { return GAME_MENU::Timer_YN; });
    engine::register_static(world, "GAME_MENU.GAMER_OVER", [] { return GAME_MENU::GAMER_OVER; });
    engine::register_static(world, "GAME_MENU.Player_Name", [] { return GAME_MENU::Player_Name; });
    engine::register_static(world, "GAME_MENU.Bonus_btn", [] { return GAME_MENU::Bonus_btn.size(); });
    engine::register_static(world, "SCORE_Panel.get_Player_List", [] { return team_names(*SCORE_Panel::get_Player_List); });
}

}  // namespace content
