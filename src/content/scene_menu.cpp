/*
 * Builds the main menu in two halves, a 3D stage with a turntable and a canvas of widgets, and
 * registers it with the model templates it previews. The MAIN component ties the halves together:
 * it is created first, each builder stores references to its objects in it, and the buttons call
 * its methods. Widgets with a second placement for upright windows get it right after their normal
 * one.
 */
#include "content/scene_menu.h"

#include <string>

#include "content/mesh_part.h"
#include "content/scene_demo.h"
#include "content/scene_store.h"
#include "content/skins.h"
#include "content/sound_switch.h"
#include "content/widget_kit.h"
#include "engine/core/renderer.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/input_field.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "frontend/MAIN.h"

namespace content {

namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;
using engine::Vec3;
using engine::World;

constexpr Vec2 kBottom{0.5f, 0.f};
constexpr Vec2 kTop{0.5f, 1.f};
constexpr Vec2 kCentre{0.5f, 0.5f};

// Turntable in the middle, camera in front and a little above, so the model stands between the
// title and the controls on a landscape window and a portrait phone alike.
void build_stage(World& w, MAIN& menu) {
    Object& camera = w.create_object("Main Camera");
    // Position comes first, because look_at aims from where the camera stands at that moment.
    camera.transform().set_position({0.f, 1.2f, 5.5f});
    camera.transform().look_at({0.f, -0.1f, 0.f});
    camera.add<engine::Camera>().clear_color = {0.10f, 0.13f, 0.22f, 1.f};
    w.create_object("Directional Light").add<engine::Light>();

    mesh_part(w, nullptr, "Floor", engine::MeshKind::Cube, {0.f, -0.55f, 0.f}, {40.f, 1.f, 40.f}, {0.16f, 0.2f, 0.32f, 1.f});
    // Disc, stripe and model anchor are all children of this object, so turning it carries them
    // round together.
    Object& turntable = w.create_object("Main_MP");
    mesh_part(w, &turntable, "Disc", engine::MeshKind::Cylinder, {0.f, -0.02f, 0.f}, {2.4f, 0.08f, 2.4f},
         {0.95f, 0.75f, 0.25f, 1.f});
    mesh_part(w, &turntable, "Stripe", engine::MeshKind::Cube, {0.f, 0.03f, 0.9f}, {0.2f, 0.02f, 0.5f},
         {0.25f, 0.2f, 0.1f, 1.f});   // shows the turn even under a round model
    Object& anchor = w.create_object("MP_Pos1", &turntable);
    anchor.transform().set_local_position({0.f, 0.05f, 0.f});
    menu.Main_MP = turntable.ref();
    menu.MP_Pos1 = anchor.ref();
}

void build_canvas(World& w, MAIN& menu) {
    Object& canvas = w.create_object("Canvas");
    canvas.add<engine::Canvas>();

    Object& title = w.create_object("Title", &canvas);
    engine::add_ui_rect(title, kTop, {0.5f, 1.f}, {0.f, -30.f}, {1000.f, 110.f});
    engine::place_when_tall(title, kTop, {0.5f, 1.f}, {0.f, -80.f}, {680.f, 110.f});
    auto& t = title.add<engine::Text>();
    t.text = "TRAIL ARENA";
    t.font_size = 84.f;
    t.color = {1.f, 0.86f, 0.3f, 1.f};

    Object& caption = w.create_object("NameCaption", &canvas);
    // The caption sits just over the name field: its lower edge is at 305 - 18 = 287 and the
    // field's upper edge at 245 + 38 = 283. Upright both move up by 200, which keeps that gap of 4
    // and makes room for the raised play button, so move the two together.
    engine::add_ui_rect(caption, kBottom, kCentre, {0.f, 305.f}, {560.f, 36.f});
    engine::place_when_tall(caption, kBottom, kCentre, {0.f, 505.f}, {560.f, 36.f});
    auto& ct = caption.add<engine::Text>();
    ct.text = "YOUR NAME";
    ct.font_size = 26.f;
    ct.color = {0.8f, 0.85f, 1.f, 1.f};

    Object& name = w.create_object(menu_names::kNameField, &canvas);
    engine::add_ui_rect(name, kBottom, kCentre, {0.f, 245.f}, {560.f, 76.f});
    engine::place_when_tall(name, kBottom, kCentre, {0.f, 445.f}, {560.f, 76.f});
    name.add<engine::Image>().color = {0.97f, 0.97f, 1.f, 1.f};
    auto& field = name.add<engine::InputField>();
    field.font_size = 36.f;
    field.placeholder = "Type your name";
    menu.Main_Player_name = &field;

    // Turns a MAIN method into a click handler. The handler holds a ComponentRef instead of a
    // plain pointer, and a click does nothing once the ref yields null. Both lambdas capture by
    // value, because the handlers are still called after this function has returned and its locals
    // are gone.
    const engine::ComponentRef<MAIN> m = &menu;
    auto call = [m](void (MAIN::*op)()) {
        return [m, op] {
            if (MAIN* target = m.get()) (target->*op)();
        };
    };
    Object& store = caption_button(w, canvas, menu_names::kStore, "STORE", kBottom, kCentre, {-350.f, 110.f}, {260.f, 96.f},
           {0.25f, 0.5f, 0.95f, 1.f}, call(&MAIN::Click_Store));
    Object& play = caption_button(w, canvas, menu_names::kPlay, "PLAY", kBottom, kCentre, {0.f, 110.f}, {340.f, 120.f}, {0.2f, 0.75f, 0.35f, 1.f},
           call(&MAIN::Click_GamePlay));
    Object& quit = caption_button(w, canvas, menu_names::kQuit, "QUIT", kBottom, kCentre, {350.f, 110.f}, {260.f, 96.f}, {0.8f, 0.28f, 0.28f, 1.f},
           call(&MAIN::Click_bye));
    // Upright: play over the other two, all at full size.
    engine::place_when_tall(play, kBottom, kCentre, {0.f, 270.f}, {340.f, 120.f});
    // Each button is 300 wide and centred 170 off the middle, so they span 20 to 320 on either
    // side with 40 between them. Their tops, at 110 + 48 = 158, stay below the play button's lower
    // edge at 270 - 60 = 210.
    engine::place_when_tall(store, kBottom, kCentre, {-170.f, 110.f}, {300.f, 96.f});
    engine::place_when_tall(quit, kBottom, kCentre, {170.f, 110.f}, {300.f, 96.f});

    add_sound_button(w, canvas, {1.f, 0.f}, {1.f, 0.f}, {-16.f, 12.f}, {180.f, 46.f});

    // The review panel: a dimmed screen with a small card on top; the menu hides it.
    Object& panel = w.create_object(menu_names::kReviewPanel, &canvas);
    // Created after the other canvas children, since later siblings are drawn on top; a widget
    // added below this point would show over the dimmed screen.
    panel.add<engine::UiRect>().fill_parent();
    panel.add<engine::Image>().color = {0.f, 0.f, 0.f, 0.6f};
    Object& card = w.create_object("ReviewCard", &panel);
    engine::add_ui_rect(card, kCentre, kCentre, {0.f, 0.f}, {720.f, 380.f});
    engine::place_when_tall(card, kCentre, kCentre, {0.f, 0.f}, {680.f, 380.f});
    card.add<engine::Image>().color = {0.18f, 0.22f, 0.36f, 1.f};
    Object& question = w.create_object("ReviewText", &card);
    // The text covers 40 to 200 below the card's top. The buttons reach up to 80 + 45 = 125 from
    // its bottom, which is 255 below the top, so 55 stays free between them.
    engine::add_ui_rect(question, kTop, {0.5f, 1.f}, {0.f, -40.f}, {640.f, 160.f});
    auto& q = question.add<engine::Text>();
    q.text = "Enjoying Trail Arena?\nPlease leave a review!";
    q.font_size = 38.f;
    caption_button(w, card, menu_names::kReviewNO, "LATER", kBottom, kCentre, {-150.f, 80.f}, {240.f, 90.f}, {0.45f, 0.45f, 0.5f, 1.f},
           call(&MAIN::Click_Review_NO));
    caption_button(w, card, menu_names::kReviewOK, "REVIEW", kBottom, kCentre, {150.f, 80.f}, {240.f, 90.f}, {0.2f, 0.75f, 0.35f, 1.f},
           call(&MAIN::Click_Review_OK));
    menu.Review_Pan = panel.ref();
}

void build_menu(World& w, engine::Scene&, const engine::ScenePayload&) {
    // The component has to exist before the two builders run, because they fill its references and
    // bind the buttons to it.
    MAIN& menu = w.create_object("MAIN").add<MAIN>();
    build_stage(w, menu);
    build_canvas(w, menu);
}

}  // namespace

void register_menu(World& world) {
    // Skin numbers start at 1 and include Skin_count. Each template captures its own n by value,
    // as it can run long after the loop has ended. The null parent makes the preview a root
    // object.
    for (int n = 1; n <= GAME_SUPER::Skin_count; ++n)
        world.resources().add_template(MAIN::preview_path(n), [n](World& w) -> Object& { return build_skin_model(w, n, nullptr); });
    engine::scenes(world).register_scene("Main", engine::SceneDef{nullptr, build_menu});
    engine::scenes(world).register_alias("MAIN", "Main");
}

void register_front_end(World& world) {
    register_menu(world);
    register_store(world);
    register_demo(world);
}

}  // namespace content
