#pragma once
// Match moments for presentation (effects, sound): raised by the rules at the points where they
// already handle those moments. Listeners only watch: they change no rule, value or text, and
// with no listener a raise is one null check. Payloads are plain values, safe to keep.
//
//   pickup_taken     a runner took a pickup
//   segment_blast    a trail segment expired and blasted
//   runner_hit       a runner touched something deadly (its first blast)
//   human_lost       the human leader's death completed (game over is raised)
//   clock_step       the clock showed a new second
//   result_shown     a result panel ends the match
#include <cstdint>
#include <string>

#include "engine/core/event.h"
#include "engine/core/math.h"

namespace match_events {

// What a runner touched when it was hit (runner_hit only), for the words on screen.
enum class Touched : uint8_t { Nothing, Trail, Blast, Runner };

// Who a moment happened to, and where.
struct Runner_Moment {
    engine::Vec3 position{0.f};
    engine::Color color{1.f, 1.f, 1.f, 1.f};   // team colour; white when the team has none
    std::string team;                          // the team's name
    bool human_leader = false;                 // the human's own runner
    bool human_team = false;                   // any runner of the human's team
    Touched touched = Touched::Nothing;
    std::string touched_team;                  // whose trail or runner it was; empty for a blast
    engine::Color touched_color{1.f, 1.f, 1.f, 1.f};   // its colour (a blast's is its trail's)
};

struct Segment_Moment {
    engine::Vec3 position{0.f};
    engine::Color color{1.f, 1.f, 1.f, 1.f};
};

enum class Result { Game_Over, Time_Up };

inline engine::Event<const Runner_Moment&> pickup_taken;
inline engine::Event<const Segment_Moment&> segment_blast;
inline engine::Event<const Runner_Moment&> runner_hit;
inline engine::Event<const Runner_Moment&> human_lost;
inline engine::Event<int32_t> clock_step;   // seconds left as the clock now shows them
inline engine::Event<Result> result_shown;

}  // namespace match_events
