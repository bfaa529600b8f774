#include "engine/ui/input_field.h"

#include <nlohmann/json.hpp>

#include "engine/ui/utf8.h"

namespace engine {

void InputField::insert(std::string_view typed) {
    // Bytes that are not UTF-8 and control characters (a pasted escape sequence) never get in.
    const std::string utf8 = typeable_text(typed);
    if (!focused_ || utf8.empty()) return;
    if (all_selected_) text.clear();
    all_selected_ = false;
    text += utf8;
    if (character_limit > 0 && utf8_length(text) > character_limit) text = utf8_prefix(text, character_limit);
}

void InputField::erase_back() {
    if (!focused_) return;
    if (all_selected_) text.clear();
    else utf8_pop_back(text);
    all_selected_ = false;
}

void InputField::end_edit() {
    if (!focused_) return;
    focused_ = false;
    all_selected_ = false;
    if (on_end_edit) {
        const auto callback = on_end_edit;  // the callback may replace the field's handler
        callback(text);
    }
}

void InputField::dump_fields(nlohmann::json& out) const {
    out["text"] = text;
    out["focused"] = focused_;
}

}  // namespace engine
