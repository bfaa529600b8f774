/*
 * Builds the skin store: a stage that holds one hidden model per skin, and a canvas with one
 * button per skin, a back button and a select button. The Store component is created first; the
 * builders put references to the model holder, the button grid and the select view into it, and
 * clicks come back through its methods or through the Store_BTN on each skin button. Models and
 * buttons are both made in skin order from 1, so keep the two loops in step.
 */
#include "content/scene_store.h"

#include <functional>
#include <nlohmann/json.hpp>

#include "content/skins.h"
#include "content/widget_kit.h"
#include "engine/core/dump.h"
#include "engine/core/renderer.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "frontend/Store.h"
#include "frontend/Store_BTN.h"

namespace content {

namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;
using engine::Vec3;
using engine::World;

constexpr Vec2 kBottom{0.5f, 0.f};
constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Color kSkinButtonColor{1.f, 0.8f, 0.3f, 1.f};   // unlocked; locked ones turn grey

constexpr int kColumns = 8;
constexpr Vec2 kSkinButtonSize{120.f, 100.f};
constexpr float kSkinButtonGap = 12.f;
// Upright windows: four columns of larger buttons.
constexpr int kTallColumns = 4;
// Four columns take 4 * 164 - 14 = 642 in width, where the eight-column grid needs 8 * 132 - 12 =
// 1044.
constexpr Vec2 kTallSkinButtonSize{150.f, 110.f};
constexpr float kTallSkinButtonGap = 14.f;

void build_stage(World& w, Store& store) {
    Object& camera = w.create_object("Main Camera");
    camera.transform().set_position({0.f, 1.4f, 5.5f});
    camera.transform().look_at({0.f, -0.1f, 0.f});
    camera.add<engine::Camera>().clear_color = {0.14f, 0.11f, 0.22f, 1.f};
    w.create_object("Directional Light").add<engine::Light>();

    Object& pedestal = w.create_object("Pedestal");
    // The centre lies half the 0.1 y scale below zero, so a mesh one unit high has its top at y 0,
    // the height of the model holder.
    pedestal.transform().set_local_position({0.f, -0.05f, 0.f});
    pedestal.transform().set_local_scale({1.8f, 0.1f, 1.8f});
    auto& r = pedestal.add<engine::MeshRenderer>();
    r.mesh = engine::MeshKind::Cylinder;
    r.material().color = {0.55f, 0.45f, 0.85f, 1.f};

    // Every model is hidden in the scene; the store shows one at a time. Turned a little so the
    // face and the hat both read.
    Object& holder = w.create_object(store_names::kModels);
    holder.transform().set_local_rotation(engine::euler_degrees(0.f, 25.f, 0.f));
    for (int s = 1; s <= GAME_SUPER::Skin_count; ++s) build_skin_model(w, s, &holder).set_active(false);

    Object& po = w.create_object("PO");
    po.transform().set_local_position({0.f, 1.f, 0.6f});
    store.m_taget = holder.ref();
    store.PO = po.ref();
}

void build_skin_buttons(World& w, Object& canvas, Store& store) {
    // Rounds up so that a partly filled last row still counts: 16 skins give (16 + 7) / 8 = 2
    // rows, and 17 would give 3.
    const int rows = (GAME_SUPER::Skin_count + kColumns - 1) / kColumns;
    const Vec2 step = kSkinButtonSize + Vec2{kSkinButtonGap};
    Object& grid = w.create_object(store_names::kButtons, &canvas);
    // A step is a button plus its gap, and the last button in a row or column has no gap after it,
    // so one gap comes off each dimension.
    engine::add_ui_rect(grid, kBottom, {0.5f, 0.f}, {0.f, 30.f},
                        {step.x * kColumns - kSkinButtonGap, step.y * float(rows) - kSkinButtonGap});
    const int tall_rows = (GAME_SUPER::Skin_count + kTallColumns - 1) / kTallColumns;
    const Vec2 tall_step = kTallSkinButtonSize + Vec2{kTallSkinButtonGap};
    engine::place_when_tall(grid, kBottom, {0.5f, 0.f}, {0.f, 30.f},
                            {tall_step.x * kTallColumns - kTallSkinButtonGap, tall_step.y * float(tall_rows) - kTallSkinButtonGap});
    for (int s = 1; s <= GAME_SUPER::Skin_count; ++s) {
        const int col = (s - 1) % kColumns;
        const int row = (s - 1) / kColumns;   // first row on top
        // Centres the columns on the grid's top middle. Column 0 lands at 132 * (0 - 3.5) = -462
        // and column 7 at 462; dividing by 2.f keeps the half. Rows go down from the top edge,
        // hence the negative y.
        const Vec2 pos{step.x * (float(col) - (kColumns - 1) / 2.f), -step.y * float(row)};
        Object& b = w.create_object(skin_button_name(s), &grid);
        engine::add_ui_rect(b, {0.5f, 1.f}, {0.5f, 1.f}, pos, kSkinButtonSize);
        const int tall_col = (s - 1) % kTallColumns;
        const int tall_row = (s - 1) / kTallColumns;
        // The same sum with the upright sizes. Skin 10 is column 1, row 1 in the wide grid, at
        // (-330, -112), but column 1, row 2 here, at (-82, -248).
        engine::place_when_tall(b, {0.5f, 1.f}, {0.5f, 1.f},
                                {tall_step.x * (float(tall_col) - (kTallColumns - 1) / 2.f), -tall_step.y * float(tall_row)},
                                kTallSkinButtonSize);
        b.add<engine::Image>().color = kSkinButtonColor;
        // The click handler keeps a ref and the skin number by value. If the ref yields null the
        // click does nothing; otherwise Click_btn gets the number before clicked runs.
        const engine::ComponentRef<Store_BTN> handler = &b.add<Store_BTN>();
        b.add<engine::Button>().on_click = [handler, s] {
            if (Store_BTN* h = handler.get()) {
                h->Click_btn(s);
                h->clicked();
            }
        };
        // The first text is the progress label the store fills; the number sits in the corner.
        fill_text(w, b, "Label", "", 30.f, {1.f, 1.f, 1.f, 1.f}).alignment = engine::TextAlign::LowerCenter;
        engine::Text& number = fill_text(w, b, "Number", std::to_string(s), 30.f, {0.15f, 0.1f, 0.05f, 1.f});
        number.alignment = engine::TextAlign::UpperLeft;
    }
    store.m_select = grid.ref();
}

void build_canvas(World& w, Store& store) {
    Object& canvas = w.create_object("Canvas");
    canvas.add<engine::Canvas>();

    Object& title = w.create_object("Title", &canvas);
    engine::add_ui_rect(title, {0.5f, 1.f}, {0.5f, 1.f}, {0.f, -24.f}, {800.f, 90.f});
    engine::place_when_tall(title, {0.5f, 1.f}, {0.5f, 1.f}, {0.f, -130.f}, {680.f, 90.f});   // under the back button
    auto& t = title.add<engine::Text>();
    t.text = "SKIN STORE";
    t.font_size = 64.f;
    t.color = {1.f, 0.86f, 0.3f, 1.f};

    const engine::ComponentRef<Store> ref = &store;
    // Wraps a Store method as a click handler that does nothing once the ref yields null.
    auto call = [ref](void (Store::*op)()) {
        return [ref, op] {
            if (Store* s = ref.get()) (s->*op)();
        };
    };
    caption_button(w, canvas, store_names::kBack, "BACK", {0.f, 1.f}, {0.f, 1.f}, {30.f, -30.f}, {200.f, 80.f},
           {0.45f, 0.45f, 0.55f, 1.f}, call(&Store::Click_Gm_Main));

    build_skin_buttons(w, canvas, store);

    Object& view = w.create_object(store_names::kSelectView, &canvas);
    // Must clear the grid, which starts 30 above the bottom. With 16 skins the grid ends at 30 +
    // 212 = 242 and this view starts at 300 - 44 = 256; upright the figures are 512 and 546. More
    // rows mean raising it.
    engine::add_ui_rect(view, kBottom, kCentre, {0.f, 300.f}, {320.f, 88.f});
    engine::place_when_tall(view, kBottom, kCentre, {0.f, 590.f}, {320.f, 88.f});   // over the taller grid
    caption_button(w, view, store_names::kSelect, "SELECT", kCentre, kCentre, {0.f, 0.f}, {320.f, 88.f},
           {0.2f, 0.75f, 0.35f, 1.f}, call(&Store::Click_newPlayer));
    store.select_btn_view = view.ref();
}

void build_store(World& w, engine::Scene&, const engine::ScenePayload&) {
    // Comes before both builders, which write references into it.
    Store& store = w.create_object("Store").add<Store>();
    build_stage(w, store);
    build_canvas(w, store);
}

}  // namespace

void register_store(World& world) {
    engine::scenes(world).register_scene("Store", engine::SceneDef{nullptr, build_store});
    // The lambda reads the flag each time it is called, so a dump shows the current value. The
    // flag is static, so this works with no Store object alive.
    engine::register_static(world, "Store.select_btn_view_YN", [] { return nlohmann::json(Store::select_btn_view_YN); });
}

}  // namespace content
