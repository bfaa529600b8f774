// The autopilot in an arena: steers the human leader with drags, as a finger would, towards
// pickups and away from deadly segments and walls.
#include <cmath>
#include <optional>
#include <vector>

#include "content/autoplay_steps.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/physics.h"
#include "match/match_view.h"

namespace content {

namespace {

using engine::Vec2;
using engine::Vec3;

constexpr int kDirections = 16;
constexpr float kLookAhead = 6.f;
constexpr float kDragPixels = 120.f;
constexpr int kFramesPerDecision = 4;
constexpr int kFramesPerDrag = 90;      // lift the finger now and then and start a new drag
constexpr double kOwnClearance = 0.8;   // our own segments turn deadly when they expire: keep clear of the old ones
constexpr float kThreatReach = 1.4f;    // a probe this close to a threat counts it
// Far more than the rounding of a probe's place: a threat the sorting-out below drops is one no
// probe could count.
constexpr float kSortMargin = 0.05f;

bool deadly(const match_view::Segment& seg, const match_view::Runner& me) {
    return seg.spent || seg.team != me.team || seg.seconds_left < kOwnClearance;
}

}  // namespace

Vec3 Match_Pilot::choose_heading(engine::World& w, const match_view::Runner& me) {
    const Vec3 pos = me.position;
    threats.clear();
    const Vec3 reach(kLookAhead + 1.5f, 4.f, kLookAhead + 1.5f);
    const double now = w.time().time;
    engine::physics(w).query(engine::Aabb{pos - reach, pos + reach}, [&](engine::Collider& c) {
        if (const auto seg = match_view::read_segment(c.object(), now); seg && deadly(*seg, me))
            threats.push_back(seg->position);
    });
    Vec3 goal{0.f};
    float best_goal = 1e9f;
    match_view::read_pickups(w, pickups);
    for (const match_view::Pickup& item : pickups) {
        const float d = glm::distance(item.position, pos);
        if (d < best_goal) {
            best_goal = d;
            goal = item.position;
        }
    }
    const engine::NavMesh* mesh = engine::nav(w).mesh();
    // Every wall probe starts where the runner stands: find its polygon once for all of them.
    const std::optional<engine::SurfacePoint> start = mesh ? mesh->closest_point(pos) : std::nullopt;
    const Vec3 to_goal = glm::normalize(Vec3(goal.x - pos.x, 0.f, goal.z - pos.z) + Vec3(1e-6f));
    Vec3 best = drag.heading;
    float best_score = -1e9f;
    for (int i = 0; i < kDirections; ++i) {
        const float a = float(i) * 6.2831853f / kDirections;
        const Vec3 d{std::sin(a), 0.f, std::cos(a)};
        // The probes lie on a line from pos: only threats in a band around it can be counted. Those
        // keep their order, so the score adds the same terms in the same order as over all threats.
        near_threats.clear();
        for (const Vec3& th : threats) {
            const float along = (th.x - pos.x) * d.x + (th.z - pos.z) * d.z;
            const float across = (th.x - pos.x) * d.z - (th.z - pos.z) * d.x;
            const float band = kThreatReach + kSortMargin;
            if (std::abs(across) < band && along > 1.f - band && along < kLookAhead + band) near_threats.push_back(th);
        }
        float score = 0.f;
        for (float t = 1.f; t <= kLookAhead; t += 1.f) {
            const Vec3 probe = pos + d * t;
            for (const Vec3& th : near_threats) {
                const float dist = glm::distance(Vec3(probe.x, 0.f, probe.z), Vec3(th.x, 0.f, th.z));
                if (dist < kThreatReach) score -= 100.f / t;
            }
        }
        if (mesh) {
            const Vec3 reached = start ? mesh->move_along_surface(*start, pos + d * 4.f).position : pos;
            if (glm::distance(reached, pos) < 3.5f) score -= 60.f;
        }
        if (best_goal < 1e9f) score += 8.f * glm::dot(d, to_goal);
        score += 2.f * glm::dot(d, drag.heading);  // prefer smooth turns
        if (score > best_score) {
            best_score = score;
            best = d;
        }
    }
    return best;
}

bool Match_Pilot::step(engine::World& w) {
    const std::optional<match_view::Runner> me = match_view::read_human(w);
    if (!me) {
        drag = Drag{};
        return false;
    }
    engine::Input& in = engine::input(w);
    const Vec2 centre = in.screen_size() * 0.5f;
    if (!me->alive) {
        if (drag.down) in.pointer_up(in.position());
        drag.down = false;
        return true;
    }
    ++drag.frames;
    if (drag.down && drag.frames % kFramesPerDrag == 0) {
        in.pointer_up(in.position());
        drag.down = false;
        return true;
    }
    if (drag.frames % kFramesPerDecision == 0 || !drag.down) drag.heading = choose_heading(w, *me);
    if (!drag.down) {
        drag.press = centre;
        in.pointer_down(centre);
        drag.down = true;
        return true;
    }
    // Screen right is world +x, screen up is world +z.
    in.pointer_move(drag.press + Vec2(drag.heading.x, drag.heading.z) * kDragPixels);
    return true;
}

}  // namespace content
