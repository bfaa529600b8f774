#pragma once
// F12: a PNG of what is on screen, named by the local time it was taken, in the player's pictures
// folder (else the data folder), with a log line and, for a few seconds, a word on screen saying
// where it went. A replay takes none: what it shows is somebody's recorded run.
#include <ctime>
#include <string>

namespace engine {
class World;
namespace gfx {
class Window;
}
}  // namespace engine

class ScreenshotKey {
public:
    static constexpr float kShownSeconds = 3.f;

    void press() { wanted_ = true; }
    // After a frame is drawn: takes the picture a press asked for.
    void after_render(const engine::World& world, engine::gfx::Window& window);
    // What the screen says about the last picture, for `dt` more seconds; empty once it is over.
    const std::string& shown(float dt);
    float alpha() const;   // fades out over the last second

private:
    bool wanted_ = false;
    std::string said_;
    float left_ = 0.f;
};

// <folder>/trail-arena-YYYY-MM-DD-HHMMSS.png for `when`, or with -2, -3, ... when that is taken.
std::string screenshot_file(const std::string& folder, std::time_t when);
