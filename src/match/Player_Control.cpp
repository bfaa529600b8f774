/*
 * Steers the runner from pointer input: update() handles press, hold and release in that order,
 * then moves the root along child "A"'s forward. V3 carries the press point between frames, and
 * without "A" the runner neither turns nor moves.
 */
#include "match/Player_Control.h"

#include <nlohmann/json.hpp>

#include "engine/core/dump.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "match/Player.h"

void Player_Control::start() {
    if (engine::Object* a = object().child("A")) A = a->ref();
    if (engine::Object* b = object().child("B")) B = b->ref();
}

void Player_Control::update() {
    const engine::Input& in = engine::input(world());
    Player* player = object().get<Player>();
    const engine::Vec2 p = in.position();
    if (in.went_down()) {
        V3 = engine::Vec3(p.x, p.y, 0.f);
        if (player) player->View_waygo(true);
    }
    engine::Object* a = A.get();
    if (in.held()) {
        // Screen y becomes world z. A press at (100, 100) dragged to (130, 140) gives (30, 0, 40),
        // normalized below to (0.6, 0, 0.8), so the length of the drag has no effect on speed.
        V4 = engine::Vec3(p.x - V3.x, 0.f, p.y - V3.y);
        // A zero drag keeps the current heading.
        if (a && glm::dot(V4, V4) > 0.f) a->transform().set_rotation(glm::quatLookAtLH(glm::normalize(V4), engine::kUp));
    }
    if (in.went_up()) {
        if (player) player->View_waygo(false);
        if (engine::Object* b = B.get()) b->transform().set_position(engine::Vec3(V3.x, V3.y, 0.f));
    }
    if (Let_go && a) transform().translate(a->transform().forward() * kSpeed * world().time().dt);
}

void Player_Control::dump_fields(nlohmann::json& out) const {
    out["A"] = engine::dump_ref(A);
    out["B"] = engine::dump_ref(B);
    out["Let_go"] = Let_go;
    out["V3"] = engine::dump_vec(V3);
    out["V4"] = engine::dump_vec(V4);
}
