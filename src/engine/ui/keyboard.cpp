/*
 * Notes each key in the frame's input first, then turns it into an editing operation on the
 * focused field; with no field focused, the text, Backspace and Enter keys still count as taken
 * and change no text.
 */
#include "engine/ui/keyboard.h"

#include "engine/core/world.h"
#include "engine/ui/input_field.h"
#include "engine/ui/ui_system.h"

namespace engine {

bool send_key(World& world, const KeyPress& key) {
    input(world).note_key(key);
    InputField* field = focused_field(world);
    switch (key.kind) {
    case KeyPress::Kind::Text:
        if (field) field->insert(key.text);
        return true;
    case KeyPress::Kind::Backspace:
        if (field) field->erase_back();
        return true;
    case KeyPress::Kind::Enter:
        if (field) field->end_edit();
        return true;
    case KeyPress::Kind::Escape:
        if (!field) return false;
        focus_field(world, nullptr);
        return true;
    }
    return true;
}

}  // namespace engine
