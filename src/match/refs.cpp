#include "match/refs.h"

#include <nlohmann/json.hpp>

#include "engine/core/dump.h"
#include "engine/core/log.h"
#include "match/GAME_SUPER.h"

namespace match_refs {

std::vector<engine::ObjectRef> refs_of(const std::vector<engine::Object*>& objects) {
    std::vector<engine::ObjectRef> refs;
    refs.reserve(objects.size());
    for (engine::Object* o : objects) refs.push_back(o->ref());
    return refs;
}

nlohmann::json dump_refs(const std::vector<engine::ObjectRef>& refs) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& r : refs) out.push_back(engine::dump_ref(r));
    return out;
}

void show_skin(engine::Object& runner_root, int skin) {
    engine::Object* a = runner_root.child("A");
    engine::Object* s = a ? a->child(GAME_SUPER::skin_model_name(skin)) : nullptr;
    if (!s) {
        engine::log_line("runner has no skin " + std::to_string(skin));
        return;
    }
    s->set_active(true);
}

}  // namespace match_refs
