/*
 * Carries the game from one scene to the next. start() launches one coroutine, which waits a
 * frame, reads SC, resolves it through loding_target and starts a background load held back from
 * activation. It then widens the bar once a frame until the load is far enough to be let in.
 */
#include "frontend/Loding.h"

#include <nlohmann/json.hpp>

#include "engine/core/dump.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"

std::string Loding::SC;

std::string loding_target(const std::string& sc) {
    if (sc.find("MAP") != std::string::npos) return "MAP_" + std::to_string(engine::Random::range(1, 5));
    return sc;
}

void Loding::start() { m_Loding_Start = start_routine(Loding_Start()); }

engine::Routine Loding::Loding_Start() {
    co_await engine::next_frame();

    engine::SceneManager& scenes = engine::scenes(object().world());
    const std::string target = loding_target(SC);
    oper = scenes.load_async(target);
    if (!oper) {
        // Nothing would ever replace this screen; the menu is always there.
        engine::log_line("Loding: no scene \"" + target + "\" to load, going to the menu");
        scenes.load("Main");
        co_return;
    }
    // Set before the first wait, so a quick load cannot replace the screen ahead of the check in
    // the loop.
    oper->allow_activation = false;
    float xs = 0.f;
    if (oper->done()) co_return;
    co_await engine::next_frame();

    for (;;) {
        if (oper->progress() >= kActivateAt) {
            oper->allow_activation = true;
            stop_routine(m_Loding_Start);   // this step still finishes
        }
        // Counts frames, not load progress: the width is 0.3 on the first pass, 0.6 on the second
        // and 3.0 on the tenth.
        xs += kBarStep;
        if (engine::Object* bar = Bar.get()) bar->transform().set_local_scale({xs, 0.2f, 1.f});
        if (oper->done()) co_return;
        co_await engine::next_frame();
    }
}

void Loding::dump_fields(nlohmann::json& out) const {
    out["Bar"] = engine::dump_ref(Bar);
    out["oper"] = oper ? nlohmann::json{{"scene", oper->scene_name()},
                                        {"progress", oper->progress()},
                                        {"done", oper->done()},
                                        {"allow_activation", oper->allow_activation}}
                       : nlohmann::json(nullptr);
}
