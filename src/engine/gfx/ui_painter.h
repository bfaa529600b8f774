#pragma once
// Draws the ui/ widgets through Dear ImGui: Image rectangles (tinted by their Button), Text in
// the UI font, InputField text with its selection and caret. Only drawing: hit testing and
// editing stay in engine/ui, the same headless and windowed.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/gfx/decor.h"
#include "engine/gfx/font_atlas.h"
#include "engine/ui/ui_rect.h"

namespace engine {
class World;
class Object;
}

namespace engine::gfx {

// What the window draws over the widgets: its own frame-time overlay and a message over the scene.
struct Overlay {
    std::string corner;        // bottom left, small; empty: none
    std::string banner;        // near the bottom, off the runner, its trail and the board (lower right when wide), under the widgets; '\n' breaks lines; empty: none
    float banner_alpha = 1.f;
    std::optional<ScreenRect> focus;   // the button the keys and pads would press: a ring round it
    std::string notice;        // top centre, over every widget and panel; empty: none
};

// A rendered picture drawn inside a widget's rectangle, over its image and under its texts.
struct WidgetPicture {
    unsigned texture = 0;      // a GL texture, rows bottom up
    bool dimmed = false;
    bool marked = false;       // a frame and a tick: the one in use
};

class UiPainter {
public:
    bool init(UiFont font);   // needs a current GL context; false when ImGui's GL backend fails
    void shutdown();
    // Draws the labels over their world points (seen through `view_proj`), then every widget of
    // the world over what is on screen, with the overlay's banner under them and its corner text
    // over them. Returns ImGui's draw calls.
    // `ui_alpha` fades widgets and everything below them.
    int draw(const World& world, Vec2 screen_px, float dt, const std::vector<Label>* labels = nullptr,
             const glm::mat4& view_proj = glm::mat4(1.f), const Overlay& overlay = {},
             const std::unordered_map<const Object*, float>* ui_alpha = nullptr,
             const std::vector<Chevron>* chevrons = nullptr, const std::vector<Label>* warm = nullptr,
             const std::unordered_map<const Object*, WidgetPicture>* pictures = nullptr);
    const FontAtlas& fonts() const { return fonts_; }

private:
    FontAtlas fonts_;
    bool ready_ = false;
    double clock_ = 0.0;   // for the caret's blink
};

}  // namespace engine::gfx
