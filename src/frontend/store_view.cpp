/*
 * Turns the live store into a plain list by pairing button i with skin i + 1 and that skin's
 * model. It reads what Store::start() left behind, the button list and the grey colour, and
 * applies no unlock rule itself.
 */
#include "frontend/store_view.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/widgets.h"
#include "frontend/Store.h"
#include "match/GAME_SUPER.h"

namespace store_view {

void read_store(const engine::World& world, std::vector<Skin_Button>& out) {
    out.clear();
    const Store* store = world.find_first<Store>();
    const engine::Object* models = store ? store->m_taget.get() : nullptr;
    if (!models) return;
    const int worn = GAME_SUPER::SelectPlayer_num >= 1 && GAME_SUPER::SelectPlayer_num <= GAME_SUPER::Skin_count
                         ? GAME_SUPER::SelectPlayer_num
                         : 1;   // what a runner wears for a number without a skin
    for (std::size_t i = 0; i < store->select_btn.size(); ++i) {
        const engine::Button* button = store->select_btn[i].get();
        const int skin = int(i) + 1;
        const engine::Object* model = models->child(store_rule::model_name(skin));
        // A skipped entry does not shift the rest, since skin comes from i and not from the size
        // of out.
        if (!button || !model) continue;
        const engine::Image* image = button->object().get<engine::Image>();
        out.push_back({&button->object(), skin, model, image && image->color == Store::kLockedColor, skin == worn});
    }
}

}  // namespace store_view
