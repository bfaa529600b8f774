#include "present/presenter.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <cmath>
#include <map>
#include <string>

#include "engine/core/object.h"
#include "engine/core/renderer.h"
#include "engine/core/world.h"

namespace present {

namespace {

using engine::Color;
using engine::Vec2;
using engine::Vec3;
using engine::gfx::View;

constexpr float kFollowRate = 6.f;       // per second: close behind without jitter
constexpr float kOverviewRate = 1.5f;    // the pull back to the overview after the human's death
constexpr float kShakeSeconds = 0.6f;
constexpr float kShakeUnits = 0.9f;
constexpr float kDeathZoom = 0.72f;      // the hold's eye comes this much closer
constexpr float kDeathZoomSeconds = 1.4f;
constexpr float kDeathRate = 4.f;        // the view's pull to the spot
constexpr float kDeathWordsScale = 1.6f;
constexpr float kHumanNameScale = 1.15f;
constexpr float kBlinkWindow = 0.5f;     // a segment's last half second
constexpr float kBlinkPeriod = 0.125f;
constexpr std::size_t kMaxParticles = 3000;
constexpr float kGravity = 14.f;
constexpr float kLabelHeight = 1.9f;     // over a runner's feet
constexpr float kChevronNearest = 1.6f;  // ahead of the runner: nearer, it would sit on the ring
const Color kPickupGold{1.f, 0.85f, 0.25f, 1.f};
const Color kShadow{0.f, 0.f, 0.f, 0.42f};
const Color kRingWhite{1.f, 1.f, 1.f, 1.f};
const Color kRingEdge{0.f, 0.f, 0.f, 0.85f};

float ground_y(Vec3 p) { return std::max(p.y, 0.f) + 0.03f; }

Arena_Bounds bounds_of(const std::optional<match_view::Extent>& extent) {
    if (!extent) return {};
    return {extent->min, extent->max};
}

}  // namespace

View Follow_View::at(Vec3 at, Vec3 heading) { return frame(at, heading, kWideAspect, 55.f, {}); }

namespace {

Vec3 flat_heading(Vec3 heading) {
    Vec3 h(heading.x, 0.f, heading.z);
    const float len = glm::length(h);
    return len > 1e-4f ? h / len : engine::kForward;
}

// How far a runner at `p` can go along `h` before the arena's edge.
float free_run(Vec2 p, Vec2 h, const Arena_Bounds& b) {
    float t = 1e9f;
    for (int axis = 0; axis < 2; ++axis) {
        if (h[axis] > 1e-4f) t = std::min(t, (b.max[axis] - p[axis]) / h[axis]);
        if (h[axis] < -1e-4f) t = std::min(t, (b.min[axis] - p[axis]) / h[axis]);
    }
    return std::max(t, 0.f);
}

// The ground (y = 0) the screen's corners see, as x-z extents; the top corners reach furthest.
struct Footprint {
    Vec2 min{0.f}, max{0.f};
};
Footprint footprint(const View& v, float aspect, float fov) {
    const glm::mat4 inv = glm::inverse(glm::perspectiveLH_NO(glm::radians(fov), aspect, 0.3f, 500.f) *
                                       glm::lookAtLH(v.eye, v.target, v.up));
    Footprint f{Vec2(1e9f), Vec2(-1e9f)};
    for (float sx : {-1.f, 1.f})
        for (float sy : {-1.f, 1.f}) {
            glm::vec4 far = inv * glm::vec4(sx, sy, 1.f, 1.f);
            const Vec3 dir = glm::normalize(Vec3(far) / far.w - v.eye);
            // A ray at or over the horizon: count it as reaching far off.
            const float t = dir.y < -1e-3f ? std::min(-v.eye.y / dir.y, 1e4f) : 1e4f;
            const Vec3 hit = v.eye + dir * t;
            f.min = glm::min(f.min, Vec2(hit.x, hit.z));
            f.max = glm::max(f.max, Vec2(hit.x, hit.z));
        }
    return f;
}

}  // namespace

Vec2 screen_point(const View& v, Vec3 p, float aspect, float fov) {
    const glm::vec4 c = glm::perspectiveLH_NO(glm::radians(fov), aspect, 0.3f, 500.f) * glm::lookAtLH(v.eye, v.target, v.up) *
                        glm::vec4(p, 1.f);
    return {c.x / c.w * 0.5f + 0.5f, c.y / c.w * 0.5f + 0.5f};
}

View Follow_View::frame(Vec3 at, Vec3 heading, float aspect, float fov, const Arena_Bounds& arena) {
    const Vec3 h = flat_heading(heading);
    aspect = std::max(aspect, 0.1f);
    // A narrower screen backs off until it shows the width a 16:9 one does, and looks down more
    // steeply so the arena's far side stays in reach.
    const float wider = std::max(1.f, kWideAspect / aspect);
    const float tall = std::clamp((wider - 1.f) / (kWideAspect * kWideAspect - 1.f), 0.f, 1.f);
    const float pitch = glm::mix(std::atan2(kHeight, kBack), glm::radians(80.f), tall);
    const float distance = std::hypot(kHeight, kBack) * wider;
    const Vec3 back(0.f, std::sin(pitch) * distance, -std::cos(pitch) * distance);
    const auto view_at = [&](Vec3 target) { return View{target + back, target, engine::kForward}; };

    // Less lead as the edge nears: nothing to see past it.
    const float free = free_run(Vec2(at.x, at.z), Vec2(h.x, h.z), arena);
    const Vec3 aim = at + h * std::clamp((free - 6.f) * 0.5f, 0.f, kLead);

    // Slide the view back inside the arena, as far as the runner stays in the middle.
    const Footprint f = footprint(view_at(Vec3(aim.x, 0.f, aim.z)), aspect, fov);
    Vec2 shift(0.f);
    for (int axis = 0; axis < 2; ++axis) {
        const float lo = arena.min[axis] - f.min[axis], hi = arena.max[axis] - f.max[axis];
        shift[axis] = lo > hi ? (lo + hi) * 0.5f : std::clamp(0.f, lo, hi);   // wider than the arena: centred
    }
    const float top = aspect < 1.f ? kTallTop : 1.f - kMiddle;
    // The whole runner, feet to the name over it, stays in the middle (a name pushed up to the
    // screen's edge would sit under the clock).
    const auto fits = [&](float k) {
        const View v = view_at(aim + Vec3(shift.x, 0.f, shift.y) * k);
        const Vec2 feet = screen_point(v, at, aspect, fov), name = screen_point(v, at + Vec3(0.f, kNameTop, 0.f), aspect, fov);
        return feet.x >= kMiddle && feet.x <= 1.f - kMiddle && feet.y >= kMiddle && name.y <= top;
    };
    float k = 1.f;
    if (!fits(1.f)) {
        float lo = 0.f, hi = 1.f;
        for (int i = 0; i < 12; ++i) {
            const float mid = (lo + hi) * 0.5f;
            (fits(mid) ? lo : hi) = mid;
        }
        k = lo;
    }
    Vec3 target = aim + Vec3(shift.x, 0.f, shift.y) * k;
    target.y = at.y;
    return view_at(target);
}

View ease(const View& from, const View& to, float rate, float dt) {
    const float k = 1.f - std::exp(-rate * std::max(dt, 0.f));
    return {glm::mix(from.eye, to.eye, k), glm::mix(from.target, to.target, k), to.up};
}

std::string death_words(match_events::Touched touched, const std::string& team) {
    if (team.empty()) return "Hit by a trail";
    switch (touched) {
    case match_events::Touched::Blast: return "Caught in " + team + "'s blast";
    case match_events::Touched::Runner: return "Ran into " + team;
    case match_events::Touched::Trail:
    case match_events::Touched::Nothing: break;
    }
    return "Hit by " + team + "'s trail";
}

namespace {

void add_pieces(const engine::Object& o, Vec3 position, engine::Quat rotation, Vec3 scale, std::vector<engine::gfx::Piece>& out) {
    for (const auto& c : o.components())
        if (const auto* r = dynamic_cast<const engine::MeshRenderer*>(c); r && r->visible)
            out.push_back({r->mesh, position, rotation, scale, r->draw_color()});
    for (const engine::Object* child : o.children()) {
        if (!child->active_self() || child->destroyed()) continue;
        const engine::Transform& t = child->transform();
        add_pieces(*child, position + rotation * (scale * t.local_position()), rotation * t.local_rotation(), scale * t.local_scale(),
                   out);
    }
}

}  // namespace

std::vector<engine::gfx::Piece> model_pieces(const engine::Object& root) {
    std::vector<engine::gfx::Piece> out;
    add_pieces(root, Vec3(0.f), engine::identity_rotation(), Vec3(1.f), out);
    return out;
}

bool segment_flashed(double left) {
    if (left <= 0.0 || left > kBlinkWindow) return false;
    return std::fmod(left, double(kBlinkPeriod)) < kBlinkPeriod * 0.5;
}

Presenter::Presenter() {
    match_events::segment_blast.subscribe(this, [this](const match_events::Segment_Moment& m) {
        burst(m.position, m.color, 8, 3.f, 0.18f);
    });
    match_events::runner_hit.subscribe(this, [this](const match_events::Runner_Moment& m) {
        burst(m.position + Vec3(0.f, 0.6f, 0.f), m.color, m.human_leader ? 40 : 22, 6.f, 0.34f);
        if (!m.human_leader) return;
        death_ = Death{m.position, m.touched, m.touched_team, m.touched_color, 0.f, {}};
        shake_left_ = kShakeSeconds;
    });
    match_events::pickup_taken.subscribe(this, [this](const match_events::Runner_Moment& m) {
        burst(m.position + Vec3(0.f, 0.5f, 0.f), kPickupGold, 10, 3.5f, 0.14f);
    });
    match_events::human_lost.subscribe(this, [this](const match_events::Runner_Moment& m) {
        burst(m.position + Vec3(0.f, 0.6f, 0.f), m.color, 50, 8.f, 0.42f);
        shake_left_ = std::max(shake_left_, kShakeSeconds * 0.5f);
    });
}

Presenter::~Presenter() {
    match_events::segment_blast.unsubscribe(this);
    match_events::runner_hit.unsubscribe(this);
    match_events::pickup_taken.unsubscribe(this);
    match_events::human_lost.unsubscribe(this);
}

void Presenter::burst(Vec3 at, Color color, int count, float speed, float size) {
    std::uniform_real_distribution<float> unit(-1.f, 1.f), up(0.4f, 1.f), life(0.45f, 0.8f);
    for (int i = 0; i < count; ++i) {
        if (particles_.size() >= kMaxParticles) particles_.erase(particles_.begin());
        Vec3 dir(unit(rng_), up(rng_), unit(rng_));
        dir = glm::normalize(dir) * speed * (0.5f + 0.5f * up(rng_));
        particles_.push_back({at, dir, Color(Vec3(color), 1.f), size * (0.7f + 0.3f * up(rng_)), 0.f, life(rng_),
                              unit(rng_) * 8.f});
    }
}

void Presenter::update_particles(float dt) {
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= kGravity * dt;
        p.position += p.velocity * dt;
        if (p.position.y < 0.1f) {
            p.position.y = 0.1f;
            p.velocity *= Vec3(0.6f, -0.3f, 0.6f);
        }
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
}

void Presenter::update_camera(const engine::World& world, float dt) {
    const engine::Camera* cam = engine::active_camera(world);
    const std::optional<match_view::Runner>& human = match_.human;
    // Only the human leader's own camera is replaced; the menus and the arena's overview are not.
    if (!cam || !human || !human->camera || &cam->object() != human->camera) {
        view_.reset();
        followed_ = {};
        return;
    }
    const Vec3 at = human->position;
    View want;
    if (human->alive) {
        want = Follow_View::frame(at, human->heading, aspect_, cam->fov_degrees, bounds_of(match_.arena_extent));
    } else if (death_) {
        // Held on the spot, closing in slowly: the panel fades in over it.
        const float k = std::min(death_->age / kDeathZoomSeconds, 1.f);
        const float zoom = 1.f - (1.f - kDeathZoom) * (k * (2.f - k));
        want = {death_->at + Vec3(0.f, Follow_View::kHeight, -Follow_View::kBack) * zoom, death_->at, engine::kForward};
    } else {
        // Out of play: back to the arena's overview, above where it happened.
        const std::optional<match_view::Camera_Placement>& overview = match_.overview;
        const Vec3 eye = overview ? overview->eye : at + Vec3(0.f, 60.f, -25.f);
        const Vec3 look = overview ? eye + overview->forward * 90.f : at;
        want = {eye, look, engine::kForward};
    }
    const bool fresh = !view_ || followed_ != human->object->ref();
    followed_ = human->object->ref();
    const float rate = human->alive ? kFollowRate : death_ ? kDeathRate : kOverviewRate;
    view_ = fresh ? want : ease(*view_, want, rate, dt);
    decor_.view = *view_;
    if (shake_left_ > 0.f) {
        const float fade = shake_left_ / kShakeSeconds;
        std::uniform_real_distribution<float> unit(-1.f, 1.f);
        const Vec3 jolt(unit(rng_), 0.f, unit(rng_));
        decor_.view->eye += jolt * kShakeUnits * fade;
        decor_.view->target += jolt * kShakeUnits * fade;
    }
}

void Presenter::update(const engine::World& world, float dt, Vec2 screen) {
    clock_ += dt;
    if (screen.x > 0.f && screen.y > 0.f) aspect_ = screen.x / screen.y;
    shake_left_ = std::max(0.f, shake_left_ - dt);
    decor_.clear();
    update_particles(dt);

    match_view::read_match(world, match_);
    std::map<std::string_view, const match_view::Runner*> named;   // team -> its first runner in play
    for (const match_view::Runner& r : match_.runners) {
        if (!r.active || !r.alive) continue;
        named.try_emplace(r.team, &r);
        decor_.spots.push_back({Vec3(r.position.x, ground_y(r.position), r.position.z), 0.85f, kShadow});
    }
    int pickup_index = 0;
    for (const match_view::Pickup& item : match_.pickups) {
        const Vec3 at = item.position;
        const float phase = float(pickup_index++) * 0.7f;
        const float bob = 0.5f + 0.5f * std::sin(float(clock_) * 3.f + phase);
        decor_.restyle[item.object] = {Vec3(0.f, 0.1f + 0.35f * bob, 0.f), 0.15f + 0.3f * bob};
        decor_.spots.push_back({Vec3(at.x, ground_y(at), at.z), 0.55f - 0.12f * bob, kShadow});
        decor_.spots.push_back({Vec3(at.x, ground_y(at) + 0.01f, at.z), 1.3f + 0.25f * bob,
                                Color(Vec3(kPickupGold), 0.25f + 0.2f * bob)});
    }
    for (const match_view::Arena_Piece& piece : match_.arena)
        decor_.restyle[piece.object].surface = piece.floor ? engine::gfx::Surface::Floor : engine::gfx::Surface::Wall;
    for (const match_view::Segment& s : match_.segments)
        if (!s.spent && segment_flashed(s.seconds_left)) decor_.restyle[s.object].flash = 0.75f;

    for (const auto& [team, r] : named) {
        const Color c = r->color.value_or(Color(1.f));
        decor_.labels.push_back({r->position + Vec3(0.f, kLabelHeight, 0.f), std::string(team), c, r->human,
                                 r->human ? kHumanNameScale : 1.f});
        if (r->human) {
            // A white ring edged in black, pulsing a little: nothing else on the floor looks so
            // (pickups glow gold and filled); a chevron ahead shows the way the runner goes.
            const Vec3 at = r->position;
            const float pulse = 0.5f + 0.5f * std::sin(float(clock_) * 5.f);
            const Vec3 floor(at.x, ground_y(at) + 0.02f, at.z);
            decor_.spots.push_back({floor, 1.7f + 0.1f * pulse, kRingEdge, 0.7f});
            decor_.spots.push_back({floor + Vec3(0.f, 0.005f, 0.f), 1.55f + 0.1f * pulse, kRingWhite, 0.76f});
            const Vec3 flat = flat_heading(r->heading);
            // As far ahead on screen whatever its shape (a tall one sees the arena from higher), on
            // the arena's side of a wall it runs at; none once it is at the wall.
            const float free = free_run(Vec2(at.x, at.z), Vec2(flat.x, flat.z), bounds_of(match_.arena_extent));
            const float reach = std::min(2.3f * std::max(1.f, Follow_View::kWideAspect / aspect_), free - 0.6f);
            if (reach >= kChevronNearest) decor_.chevrons.push_back({floor + flat * reach, flat, Color(1.f)});
        }
    }

    for (const Particle& p : particles_) {
        const float left = 1.f - p.age / p.life;
        decor_.pieces.push_back({engine::MeshKind::Cube, p.position,
                                 engine::euler_degrees(p.spin * p.age * 60.f, p.spin * p.age * 40.f, 0.f),
                                 Vec3(p.size * std::max(left, 0.f)), p.color});
    }
    if (match_.human && match_.human->alive) death_.reset();   // playing again
    // The words and sizes a match shows, ready from the first frame on: the team names, the
    // human's larger name and the death's words, so none of them holds up a frame of its own.
    decor_.warm.push_back({Vec3(0.f), match_view::name_glyphs(), Color(1.f), false, 1.f});
    decor_.warm.push_back({Vec3(0.f), "", Color(1.f), false, kHumanNameScale});
    decor_.warm.push_back({Vec3(0.f), death_words(match_events::Touched::Blast, "x") + death_words(match_events::Touched::Runner, "x") +
                                          death_words(match_events::Touched::Trail, ""),
                           Color(1.f), false, kDeathWordsScale});
    update_death(dt);
    update_camera(world, dt);
    picture_skins(world);
}

void Presenter::picture_skins(const engine::World& world) {
    store_view::read_store(world, skins_);
    for (const store_view::Skin_Button& s : skins_)
        decor_.thumbnails.push_back({s.button, s.skin, model_pieces(*s.model), s.locked, s.worn});
}

void Presenter::update_death(float dt) {
    if (!death_) return;
    if (!match_.hud) {   // the match is gone
        death_.reset();
        return;
    }
    death_->age += dt;
    if (death_->words.empty()) {
        // The words in the team's colour; a blast's team is the one whose colour its trail had.
        const bool blast = death_->touched == match_events::Touched::Blast;
        for (const match_view::Runner& r : match_.runners) {
            if (!r.color) continue;
            if (blast ? *r.color == death_->color : (!death_->team.empty() && r.team == death_->team)) {
                death_->team = std::string(r.team);
                death_->color = *r.color;
                break;
            }
        }
        death_->words = death_words(death_->touched, death_->team);
    }
    const Color c = death_->team.empty() ? Color(1.f) : death_->color;
    decor_.labels.push_back({death_->at + Vec3(0.f, kLabelHeight + 0.9f, 0.f), death_->words, c, false, kDeathWordsScale});
    const float fade = std::clamp((death_->age - kPanelFadeDelay) / kPanelFadeSeconds, 0.f, 1.f);
    if (const engine::Object* panel = match_.game_over_panel; panel && fade < 1.f) decor_.ui_alpha[panel] = fade;
}

}  // namespace present
