// The autopilot in an arena: steers the human leader with drags, as a finger would, towards
// pickups and away from deadly segments and walls.
#include <cmath>
#include <optional>
#include <vector>

#include "content/autoplay_steps.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/physics.h"
#include "match/GAME_SUPER.h"
#include "match/Player.h"
#include "match/Player_Control.h"
#include "match/Tail_Cube.h"

namespace content {

namespace {

using engine::Vec2;
using engine::Vec3;

constexpr int kDirections = 16;
constexpr float kLookAhead = 6.f;
constexpr float kDragPixels = 120.f;
constexpr int kFramesPerDecision = 4;
constexpr int kFramesPerDrag = 90;   // lift the finger now and then and start a new drag

struct Pilot {
    bool down = false;
    int frames = 0;
    Vec2 press{0.f};
    Vec3 heading{0.f, 0.f, 1.f};
} pilot;

// Reused by every decision, so steering allocates nothing once they have grown.
struct Scratch {
    std::vector<Vec3> threats;
    std::vector<engine::Object*> items;
} scratch;

bool deadly(const engine::Object& seg, const Player& me, double now) {
    if (seg.name != me.Player_name || seg.name == "ALL_DIE") return true;
    // Our own segments turn deadly when they expire: keep clear of the old ones.
    const auto* tail = seg.get<Tail_Cube>();
    return tail && now - tail->dropped_at > double(tail->cool) - 0.8;
}

Vec3 choose_heading(engine::World& w, const Player& me) {
    const Vec3 pos = me.transform().position();
    std::vector<Vec3>& threats = scratch.threats;
    threats.clear();
    const Vec3 reach(kLookAhead + 1.5f, 4.f, kLookAhead + 1.5f);
    engine::physics(w).query(engine::Aabb{pos - reach, pos + reach}, [&](engine::Collider& c) {
        const engine::Object& s = c.object();
        if (s.tag == "tail" && deadly(s, me, w.time().time)) threats.push_back(s.transform().position());
    });
    Vec3 goal{0.f};
    float best_goal = 1e9f;
    w.find_with_tag("plusitem", scratch.items);
    for (engine::Object* item : scratch.items) {
        const float d = glm::distance(item->transform().position(), pos);
        if (d < best_goal) {
            best_goal = d;
            goal = item->transform().position();
        }
    }
    const engine::NavMesh* mesh = engine::nav(w).mesh();
    // Every wall probe starts where the runner stands: find its polygon once for all of them.
    const std::optional<engine::SurfacePoint> start = mesh ? mesh->closest_point(pos) : std::nullopt;
    Vec3 best = pilot.heading;
    float best_score = -1e9f;
    for (int i = 0; i < kDirections; ++i) {
        const float a = float(i) * 6.2831853f / kDirections;
        const Vec3 d{std::sin(a), 0.f, std::cos(a)};
        float score = 0.f;
        for (float t = 1.f; t <= kLookAhead; t += 1.f) {
            const Vec3 probe = pos + d * t;
            for (const Vec3& th : threats) {
                const float dist = glm::distance(Vec3(probe.x, 0.f, probe.z), Vec3(th.x, 0.f, th.z));
                if (dist < 1.4f) score -= 100.f / t;
            }
        }
        if (mesh) {
            const Vec3 reached = start ? mesh->move_along_surface(*start, pos + d * 4.f).position : pos;
            if (glm::distance(reached, pos) < 3.5f) score -= 60.f;
        }
        if (best_goal < 1e9f) score += 8.f * glm::dot(d, glm::normalize(Vec3(goal.x - pos.x, 0.f, goal.z - pos.z) + Vec3(1e-6f)));
        score += 2.f * glm::dot(d, pilot.heading);  // prefer smooth turns
        if (score > best_score) {
            best_score = score;
            best = d;
        }
    }
    return best;
}

}  // namespace

bool autoplay_match_step(engine::World& w, const ContentOptions&) {
    Player_Control* control = w.find_first<Player_Control>();
    if (!control) {
        pilot = Pilot{};
        return false;
    }
    const Player* me = control->object().get<Player>();
    engine::Input& in = engine::input(w);
    const Vec2 centre = in.screen_size() * 0.5f;
    if (!me || !me->is_Player) {
        if (pilot.down) in.pointer_up(in.position());
        pilot.down = false;
        return true;
    }
    ++pilot.frames;
    if (pilot.down && pilot.frames % kFramesPerDrag == 0) {
        in.pointer_up(in.position());
        pilot.down = false;
        return true;
    }
    if (pilot.frames % kFramesPerDecision == 0 || !pilot.down) pilot.heading = choose_heading(w, *me);
    if (!pilot.down) {
        pilot.press = centre;
        in.pointer_down(centre);
        pilot.down = true;
        return true;
    }
    // Screen right is world +x, screen up is world +z.
    in.pointer_move(pilot.press + Vec2(pilot.heading.x, pilot.heading.z) * kDragPixels);
    return true;
}

}  // namespace content
