#pragma once
// InputField: a one-line text entry. A tap on it focuses it (the whole text selected, so the first
// key replaces it); typing reaches the focused field only; Enter, or a press anywhere else, ends
// the edit and calls on_end_edit. The editing operations are the keyboard's, so a test or the
// autopilot types exactly as a person would.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class InputField : public Component {
public:
    std::string text;                                  // UTF-8
    std::string placeholder = "Enter text...";         // shown while the text is empty
    std::size_t character_limit = 0;                   // code points; 0 = no limit
    bool interactable = true;
    float font_size = 28.f;                            // reference pixels
    Color text_color{0.12f, 0.12f, 0.12f, 1.f};
    Color placeholder_color{0.5f, 0.5f, 0.5f, 1.f};
    std::function<void(const std::string&)> on_end_edit;

    bool focused() const { return focused_; }
    bool all_selected() const { return focused_ && all_selected_; }

    // Keyboard operations; they do nothing unless the field is focused.
    void insert(std::string_view typed);  // replaces the selection; cut at the character limit; only
                                          // well-formed UTF-8 without control characters is kept
    void erase_back();                    // Backspace: the selection, else the last character
    void end_edit();                      // Enter: unfocus and call on_end_edit

    const char* type_name() const override { return "InputField"; }
    void dump_fields(nlohmann::json& out) const override;

private:
    friend class UiState;
    bool focused_ = false;
    bool all_selected_ = false;
};

}  // namespace engine
