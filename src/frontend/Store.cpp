/*
 * Ties skin preview, unlock rule and selection together around the lifetime total. start()
 * collects the buttons, whose order gives them their skins, and greys the locked ones. A press
 * arrives through Store_BTN::player_set in Select_PlayerDisp, which swaps the model and sets
 * select_btn_view_YN; update() carries that flag to the select button's object, and
 * Click_newPlayer then stores select_num. Leaving goes through Loding::SC.
 */
#include "frontend/Store.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/core/dump.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/widgets.h"
#include "frontend/Loding.h"
#include "match/GAME_SUPER.h"

bool Store::select_btn_view_YN = false;

// ---------------------------------------------------------------------------------- unlock rule
namespace store_rule {

namespace {
// Widened, so that a total near the top of the 32-bit range cannot wrap negative and lock skins
// it has long unlocked.
int64_t quotient(int32_t total, int32_t offset, int32_t index) {
    const int64_t divisor = int64_t(index) * kStep;
    // With a total of 25000 and an offset of 80000, index 10 gives 105000 / 100000 = 1, unlocked,
    // while index 11 gives 105000 / 110000 = 0, locked.
    return divisor == 0 ? 0 : (int64_t(total) + offset) / divisor;   // skin 0 counts as locked
}
}  // namespace

int64_t skin_quotient(int32_t total, int32_t s) { return quotient(total, 80000, s); }

bool skin_unlocked(int32_t total, int32_t s) { return s > 0 && skin_quotient(total, s) > 0; }

// The offset is one step below the skin test because button i stands for skin i + 1. Both give the
// same limit: button 8 and skin 9 open at a total of 10000.
bool button_locked(int32_t total, int32_t i) { return i >= kFreeButtons && quotient(total, 70000, i) <= 0; }

std::string percent_label(int32_t total, int32_t i) {
    // i must not be 0; start() asks only for locked buttons, so it is at least 8. A total of 5000
    // at button 8 gives 5000 / 80000 * 100 = 6.25, cut to "6.2%", and a total of 0 gives "0%".
    const float p = static_cast<float>(total) / static_cast<float>(int64_t(i) * kStep) * 100.f;
    // The general form of a float: seven significant digits, trailing zeros dropped, and a point
    // whatever the locale; cut (not rounded) to three characters.
    const std::string text = fmt::format("{:.7g}", p);
    return text.substr(0, 3) + "%";
}

std::string model_name(int32_t s) { return GAME_SUPER::skin_model_name(s); }

}  // namespace store_rule

// ------------------------------------------------------------------------------------ component
namespace {

// Walks depth first, an object's own buttons before its children's. An inactive object drops its
// whole branch, so the buttons after it move up and stand for lower skin numbers.
void collect_buttons(engine::Object& o, std::vector<engine::ComponentRef<engine::Button>>& out) {
    if (!o.active_self()) return;
    for (engine::Component* c : o.components())
        if (auto* b = dynamic_cast<engine::Button*>(c)) out.emplace_back(b);
    for (engine::Object* child : o.children()) collect_buttons(*child, out);
}

}  // namespace

void Store::start() {
    if (engine::Object* view = select_btn_view.get()) view->set_active(false);
    // Static, so an earlier visit's value would otherwise reappear at the first update().
    select_btn_view_YN = false;

    const engine::ComponentRef<Store> self = this;
    Store_BTN::player_set.subscribe(this, [self](int32_t s) {
        if (Store* store = self.get()) store->Select_PlayerDisp(s);
    });

    show_model(GAME_SUPER::SelectPlayer_num);

    select_btn.clear();
    if (engine::Object* holder = m_select.get(); holder && holder->active_in_hierarchy()) collect_buttons(*holder, select_btn);

    const int32_t total = GAME_SUPER::Total_Score;
    for (std::size_t n = 0; n < select_btn.size(); ++n) {
        engine::Button* button = select_btn[n].get();
        const auto i = static_cast<int32_t>(n);
        engine::Text* label = button->object().get_in_children<engine::Text>();
        // Cleared first, so that unlocked buttons carry no percentage.
        if (label) label->text.clear();
        if (store_rule::button_locked(total, i)) {
            if (auto* image = button->object().get<engine::Image>()) image->color = kLockedColor;
            if (label) label->text = store_rule::percent_label(total, i);
        }
    }
}

void Store::update() {
    if (engine::Object* view = select_btn_view.get(); view && view->active_self() != select_btn_view_YN)
        view->set_active(select_btn_view_YN);
}

void Store::on_destroy() {
    // The event is static and outlives the store.
    Store_BTN::player_set.unsubscribe(this);
}

void Store::Select_PlayerDisp(int32_t s) {
    select_num = s;
    hide_models();
    const int32_t total = GAME_SUPER::Total_Score;
    engine::log_line(std::to_string(store_rule::skin_quotient(total, s)) + " = " + std::to_string(s));
    select_btn_view_YN = store_rule::skin_unlocked(total, s);
    show_model(s);
}

// Relies on the select button showing only for an unlocked preview, so select_num already holds
// the skin to store.
void Store::Click_newPlayer() {
    engine::World& world = object().world();
    if (const engine::Object* po = PO.get()) {
        const engine::Template fx = world.resources().load("ITEMS/star_FX");
        if (engine::Object* effect = world.instantiate(fx, po->transform().position(), po->transform().rotation()))
            world.destroy(*effect, 0.5f);
    }
    const int32_t saved = GAME_SUPER::SelectPlayer_num;
    GAME_SUPER::SelectPlayer_num = select_num;
    if (!GAME_SUPER::Save_SelectPlayer(select_num)) GAME_SUPER::SelectPlayer_num = saved;  // keep what the file holds
}

void Store::Click_Gm_Main() {
    hide_models();
    engine::log_line(" => " + std::to_string(GAME_SUPER::SelectPlayer_num));
    // Has no "MAP" in it, so loding_target passes it on unchanged.
    Loding::SC = "Main";
    engine::scenes(object().world()).load("Loding");
}

void Store::hide_models() {
    if (engine::Object* holder = m_taget.get())
        for (engine::Object* model : holder->children()) model->set_active(false);
}

void Store::show_model(int32_t s) {
    engine::Object* holder = m_taget.get();
    engine::Object* model = holder ? holder->child(store_rule::model_name(s)) : nullptr;
    // A missing holder and a missing child end the same way: logged, and if hide_models() ran
    // before, no model is left showing.
    if (!model) {
        engine::log_line("store: no model for skin " + std::to_string(s));
        return;
    }
    model->set_active(true);
}

void Store::dump_fields(nlohmann::json& out) const {
    out["PO"] = engine::dump_ref(PO);
    out["m_taget"] = engine::dump_ref(m_taget);
    out["m_select"] = engine::dump_ref(m_select);
    out["select_btn_view_YN"] = select_btn_view_YN;
    out["select_btn_view"] = engine::dump_ref(select_btn_view);
    nlohmann::json buttons = nlohmann::json::array();
    for (const auto& b : select_btn) buttons.push_back(engine::dump_ref(b.id));
    out["select_btn"] = buttons;
    out["select_num"] = select_num;
}
