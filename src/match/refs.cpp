/*
 * Gathers lookups the match components share: tagged objects become handles, handles become JSON,
 * and a runner's skin model is found by name and switched on.
 */
#include "match/refs.h"

#include <nlohmann/json.hpp>

#include "engine/core/dump.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "match/GAME_SUPER.h"

namespace match_refs {

void refs_with_tag(const engine::World& world, std::string_view tag, std::vector<engine::ObjectRef>& out) {
    // Every runner spawned looks up the same tags: one scratch list serves them all.
    thread_local std::vector<const engine::Object*> found;
    world.find_with_tag(tag, found);
    out.clear();
    out.reserve(found.size());
    for (const engine::Object* o : found) out.push_back(o->ref());
}

nlohmann::json dump_refs(const std::vector<engine::ObjectRef>& refs) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& r : refs) out.push_back(engine::dump_ref(r));
    return out;
}

void show_skin(engine::Object& runner_root, int skin) {
    engine::Object* a = runner_root.child("A");
    // A missing "A" and a missing model both end as null, so one log line covers the two cases.
    engine::Object* s = a ? a->child(GAME_SUPER::skin_model_name(skin)) : nullptr;
    if (!s) {
        engine::log_line("runner has no skin " + std::to_string(skin));
        return;
    }
    // Only switches this model on; a skin that is already active stays visible.
    s->set_active(true);
}

}  // namespace match_refs
