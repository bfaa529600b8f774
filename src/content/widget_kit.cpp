/*
 * Builds UI objects in layers: a button is one object with rectangle, image and click handler, and
 * its caption is a child object made by fill_text.
 */
#include "content/widget_kit.h"

#include "engine/core/world.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"

namespace content {

engine::Text& fill_text(engine::World& w, engine::Object& parent, const std::string& name, const std::string& text,
                        float size, engine::Color color) {
    engine::Object& o = w.create_object(name, &parent);
    o.add<engine::UiRect>().fill_parent();
    auto& t = o.add<engine::Text>();
    t.text = text;
    t.font_size = size;
    t.color = color;
    return t;
}

engine::Object& caption_button(engine::World& w, engine::Object& parent, const std::string& name,
                               const std::string& caption, engine::Vec2 anchor, engine::Vec2 pivot, engine::Vec2 pos,
                               engine::Vec2 size, engine::Color color, std::function<void()> on_click) {
    engine::Object& o = w.create_object(name, &parent);
    engine::add_ui_rect(o, anchor, pivot, pos, size);
    o.add<engine::Image>().color = color;
    o.add<engine::Button>().on_click = std::move(on_click);
    // The font size follows the height alone: a button 100 high gets size 42, however long the
    // caption. Sound_Button::update later finds this Text by searching the button's children.
    fill_text(w, o, "Text", caption, size.y * 0.42f, {1.f, 1.f, 1.f, 1.f});
    return o;
}

}  // namespace content
