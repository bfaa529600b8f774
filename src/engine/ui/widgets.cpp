/*
 * Writes chosen fields of Text, Image and Button to JSON for a dump; a button's press state and
 * click handler stay out.
 */
#include "engine/ui/widgets.h"

#include <nlohmann/json.hpp>

#include "engine/core/dump.h"

namespace engine {

void Text::dump_fields(nlohmann::json& out) const {
    out["text"] = text;
    out["font_size"] = font_size;
    out["color"] = dump_color(color);
}

void Image::dump_fields(nlohmann::json& out) const { out["color"] = dump_color(color); }

void Button::dump_fields(nlohmann::json& out) const { out["interactable"] = interactable; }

}  // namespace engine
