/*
 * Turns the object and moves it forward while the pointer is held, as an endless routine begun in
 * start() drops a copy of Tail at its place after each wait.
 */
#include "frontend/Game.h"

#include <nlohmann/json.hpp>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

void Game::start() { start_routine(SS()); }

engine::Routine Game::SS() {
    for (;;) {
        co_await engine::wait_seconds(kDropPeriod);
        engine::World& world = object().world();
        engine::Object* piece = world.instantiate(Tail, transform().position(), transform().rotation());
        if (!piece) continue;   // the empty template was logged; keep flying
        piece->transform().set_local_scale(kCopyScale);
        // The loop has no end, so without this the copies would pile up.
        world.destroy(*piece, kCopyLifetime);
    }
}

void Game::update() {
    const engine::World& world = object().world();
    const engine::Input& input = engine::input(object().world());
    // With nothing held, rotX keeps its last value; it is one frame's turn, not a running angle.
    if (!input.held()) return;
    const float dt = world.time().dt;
    rotX = input.axis("Mouse X") * dt * kTurnFactor;
    transform().rotate({0.f, rotX, 0.f});
    transform().translate({0.f, 0.f, kForwardSpeed * dt});
}

void Game::dump_fields(nlohmann::json& out) const {
    out["Tail"] = Tail.path;
    out["rotX"] = rotX;
}
