/*
 * Shows the registry as a five-row board. start() makes the rows once; update() then compares the
 * registry with the snapshot in shown_, and when they differ remember() takes a new snapshot
 * before write_rows() prints it. That order matters, because write_rows() reads the sorted
 * pointers that remember() builds.
 */
#include "hud/SCORE_Panel.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/dump.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/widgets.h"
#include "hud/standings.h"

namespace {
Player_List_Map no_teams;   // what the board points at before its first frame
}

Player_List_Map* SCORE_Panel::get_Player_List = &no_teams;

void SCORE_Panel::start() {
    engine::World& w = object().world();
    if (!Score_Pan) {
        engine::log_line("SCORE_Panel: no row template; the board stays empty");
        return;
    }
    const engine::Vec3 origin = transform().position();
    const engine::Quat rotation = transform().rotation();
    for (int32_t r = 0; r < kRows; ++r) {
        const engine::Vec3 P{origin.x, origin.y - kRowSpacing * float(r), origin.z};
        engine::Object* row = w.instantiate(Score_Pan, P, rotation);
        // A failed copy leaves this index out of the map; write_rows() then finds a null reference
        // there and skips the row.
        if (!row) continue;
        row->set_parent(&object(), true);  // the rows go with the HUD's scene
        Score_List[r] = row->ref();
    }
}

void SCORE_Panel::update() {
    get_Player_List = &GAME_SUPER::Get_List();
    // Until the first write, written_ keeps a match between the registry and the still empty
    // snapshot from ending the update.
    if (written_ && !registry_changed(*get_Player_List)) return;
    remember(*get_Player_List);
    write_rows();
    written_ = true;
}

bool SCORE_Panel::registry_changed(const Player_List_Map& list) const {
    const auto& records = list.in_order();
    // Equal sizes are a precondition of the loop, which uses one index for both lists.
    if (records.size() != shown_.size()) return true;
    for (size_t i = 0; i < records.size(); ++i) {
        const Player_Info& e = *records[i];
        const Shown& s = shown_[i];
        // The stored info and mat are compared as addresses and not followed, because their
        // objects may be gone after the registry is cleared.
        if (s.info != &e || s.score != e.Player_Score || s.mat != e.Player_Mat.get() || s.name != e.Player_Name ||
            (e.Player_Mat && s.color != e.Player_Mat->color))
            return true;
    }
    return false;
}

void SCORE_Panel::remember(const Player_List_Map& list) {
    shown_.clear();
    for (const auto& e : list.in_order())
        shown_.push_back({e.get(), e->Player_Score, e->Player_Name, e->Player_Mat.get(),
                          e->Player_Mat ? e->Player_Mat->color : engine::Color{}});
    order_.clear();
    // Pointers are taken only once shown_ is full, since growing the vector could move its
    // elements.
    for (const Shown& s : shown_) order_.push_back(&s);
    // The same order as score_order(): equal scores keep registration order.
    std::stable_sort(order_.begin(), order_.end(), [](const Shown* a, const Shown* b) { return a->score > b->score; });
}

void SCORE_Panel::write_rows() {
    int32_t r = 0;
    for (const Shown* e : order_) {
        if (r > kRows - 1) break;   // later entries have no row
        if (engine::Object* row = Score_List[r].get()) {
            if (auto* text = row->get_in_children<engine::Text>())
                text->text = board_row_text(r + 1, e->score, e->name);
            // A team whose leader has not made its material yet keeps the swatch as it is.
            if (auto* image = row->get_in_children<engine::Image>(); image && e->mat) image->color = e->color;
        }
        // Counts a missing row too, so the next team still shows its true place.
        ++r;
    }
}

void SCORE_Panel::dump_fields(nlohmann::json& out) const {
    out["Score_Pan"] = Score_Pan.path;
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& [r, ref] : Score_List) rows.push_back(engine::dump_ref(ref));
    out["Score_List"] = rows;
}
