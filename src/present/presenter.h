#pragma once
// Presenter: how a match looks in the window, kept entirely outside the game's state. Each drawn
// frame it reads the match and the store through their views (never a game object's fields, and
// never writing) and fills a Decor: the follow camera, floor and wall patterns, shadows, pickup
// bob and glow, blinking segments, floating names, particles and the shake. It hears the match
// moments through match_events while it lives; only the windowed driver makes one, so headless
// runs neither listen nor change. Its randomness is its own.
//
// The human's death holds the view on the spot (a shake, a slow zoom), names the cause over it and
// fades the result panel in, so the moment reads before the panel covers it. In the store, each
// skin button shows its skin's model, the worn one marked and the locked ones dimmed.
//
//   update(world, dt)    after the world's step, with the frame's wall time
//   decor()              what the window draws on top of the world
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/handles.h"
#include "engine/gfx/decor.h"
#include "match/match_events.h"
#include "frontend/store_view.h"
#include "match/match_view.h"

namespace engine {
class World;
class Object;
}  // namespace engine

namespace present {

// The arena's floor and walls seen from above: x and z of its outer edges.
struct Arena_Bounds {
    engine::Vec2 min{-1e4f}, max{1e4f};
};

// Camera placement of the follow view for a runner at `at` heading along `heading` (x-z), on a
// screen of `aspect` (width / height) seen through `fov_degrees` (vertical). It keeps the same
// width of arena in sight whatever the shape (a taller screen looks from higher and more
// steeply), leads less as the edge comes near, and keeps what lies beyond the arena off the
// screen as far as it can while the runner, feet to name, stays in the middle 60 % of it (below
// the board on a tall screen). It never turns: screen up is always +z.
struct Follow_View {
    static constexpr float kHeight = 12.5f;   // on a 16:9 screen the runner is about 1/12 of its height
    static constexpr float kBack = 5.f;
    static constexpr float kLead = 4.f;      // aimed this far ahead: room to see what is coming
    static constexpr float kWideAspect = 16.f / 9.f;
    static constexpr float kMiddle = 0.2f;   // the runner stays within [kMiddle, 1 - kMiddle] of the screen
    static constexpr float kTallTop = 0.68f; // on a tall screen, under the board
    static constexpr float kNameTop = 2.7f;  // over the runner's feet: the top of its name and arrow
    static engine::gfx::View at(engine::Vec3 at, engine::Vec3 heading);   // 16:9, no arena
    static engine::gfx::View frame(engine::Vec3 at, engine::Vec3 heading, float aspect, float fov_degrees,
                                   const Arena_Bounds& arena);
};

// Where a world point lands on the screen (0..1, y up) seen from `v`.
engine::Vec2 screen_point(const engine::gfx::View& v, engine::Vec3 p, float aspect, float fov_degrees);

// Eases a view towards another: a fraction 1 - e^(-rate * dt) of the way each frame.
engine::gfx::View ease(const engine::gfx::View& from, const engine::gfx::View& to, float rate, float dt);

// The meshes of the model under `root`, placed about the root's own origin (whether or not the
// root itself is shown).
std::vector<engine::gfx::Piece> model_pieces(const engine::Object& root);

// A segment with `left` seconds of life shows its blink (flashed) or not.
bool segment_flashed(double left);

// What the screen says killed the human's runner.
std::string death_words(match_events::Touched touched, const std::string& team);

class Presenter {
public:
    Presenter();
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    void update(const engine::World& world, float dt, engine::Vec2 screen = {1280.f, 720.f});
    const engine::gfx::Decor& decor() const { return decor_; }

    struct Particle {
        engine::Vec3 position{0.f}, velocity{0.f};
        engine::Color color{1.f};
        float size = 0.2f, age = 0.f, life = 0.6f, spin = 0.f;
    };
    const std::vector<Particle>& particles() const { return particles_; }
    float shake_left() const { return shake_left_; }

    // The human's runner was hit: where, what the screen says and in whose colour, how long ago.
    struct Death {
        engine::Vec3 at{0.f};
        match_events::Touched touched = match_events::Touched::Nothing;
        std::string team;
        engine::Color color{1.f};
        float age = 0.f;
        std::string words;
    };
    const std::optional<Death>& death() const { return death_; }

    static constexpr float kPanelFadeDelay = 0.35f;   // after the hit: the spot alone first
    static constexpr float kPanelFadeSeconds = 0.8f;

private:
    void burst(engine::Vec3 at, engine::Color color, int count, float speed, float size);
    void update_camera(const engine::World& world, float dt);
    void update_particles(float dt);
    void update_death(float dt);
    void picture_skins(const engine::World& world);

    engine::gfx::Decor decor_;
    match_view::Match_View match_;   // this frame's match, refilled in place
    std::vector<store_view::Skin_Button> skins_;   // the store's, likewise
    std::vector<Particle> particles_;
    std::minstd_rand rng_{0x5eed};   // cosmetic only: never the game's generator
    std::optional<engine::gfx::View> view_;
    engine::ObjectRef followed_;
    float shake_left_ = 0.f;
    double clock_ = 0.0;
    std::optional<Death> death_;
    float aspect_ = Follow_View::kWideAspect;
};

}  // namespace present
