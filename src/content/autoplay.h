#pragma once
// --autoplay: plays as a person would, through the same input and UI paths.
#include <memory>
#include <optional>
#include <string>

#include "platform/exit_codes.h"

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
inline constexpr int kExitSaveFailed = platform::code(platform::Exit::save_failed);

// The autopilot of one run, owned by its driver: what it remembers of each screen lives here and
// goes with it. Without `autoplay` in its options it does nothing.
class Autoplay {
public:
    explicit Autoplay(ContentOptions options = {});
    ~Autoplay();
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    void before_frame(engine::World& world);   // feeds the autopilot's input for the next frame
    bool finished() const { return finished_; }   // the result has been printed
    int status() const;                        // exit status of the run

private:
    struct Pilots;
    ContentOptions options_;
    bool finished_ = false;
    std::unique_ptr<Pilots> pilots_;
};

// Prints the result panel that shows, as autoplay does (with the bonus line when asked); false
// when none shows. A replay of an autoplay run prints its result with it.
bool print_shown_result(engine::World& world, bool bonus);

}  // namespace content
