#pragma once
// Widget builders shared by the menu, the store and the HUD.
#include <functional>
#include <string>

#include "engine/core/math.h"

namespace engine {
class Object;
class World;
class Text;
}  // namespace engine

namespace content {

// A text that fills its parent's rectangle.
engine::Text& fill_text(engine::World& w, engine::Object& parent, const std::string& name, const std::string& text,
                        float size, engine::Color color);

// A coloured button with its caption filling it.
engine::Object& caption_button(engine::World& w, engine::Object& parent, const std::string& name,
                               const std::string& caption, engine::Vec2 anchor, engine::Vec2 pivot, engine::Vec2 pos,
                               engine::Vec2 size, engine::Color color, std::function<void()> on_click);

}  // namespace content
