#pragma once
// --autoplay: plays as a person would, through the same input and UI paths.
#include <optional>
#include <string>

namespace engine {
class World;
}

namespace content {

struct ContentOptions {
    bool autoplay = false;
    bool bonus = false;                 // press the result panel's bonus button first
    std::optional<std::string> name;    // typed into the menu's name field
};

// Exit status of an autoplay run in which a profile save failed (the result is still printed).
inline constexpr int kExitSaveFailed = 7;

void configure(engine::World& world, const ContentOptions& options);
void before_frame(engine::World& world);   // feeds the autopilot's input for the next frame
bool autoplay_finished();                  // the result has been printed
int autoplay_status();                     // exit status of an autoplay run
// Prints the result panel that shows, as autoplay does (with the bonus line when asked); false
// when none shows. A replay of an autoplay run prints its result with it.
bool print_shown_result(engine::World& world, bool bonus);

}  // namespace content
