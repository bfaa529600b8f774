#pragma once
// MAIN: the main menu. Loads the profile on every visit, shows the chosen skin on a turntable,
// keeps the player's name in a text field and offers play, the store and quitting.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handles.h"

namespace engine {
class InputField;
}

class MAIN : public engine::Component {
public:
    engine::ObjectRef MP_Pos1;                               // preview anchor and its parent
    engine::ObjectRef Main_MP;                               // the turntable
    engine::ComponentRef<engine::InputField> Main_Player_name;  // the name as shown and edited
    engine::ObjectRef Review_Pan;                            // review panel, hidden on creation

    static constexpr float kTurnPerFrame = -1.f;             // degrees about the own vertical axis

    // Resource path of the preview template of skin n: "Player/MAIN_Player " + n (one space).
    static std::string preview_path(int32_t n);

    void start() override;    // profile, preview, name field, hidden review panel
    void update() override;   // turntable step, fixed per frame

    void Click_GamePlay();    // store and save the name, then a random arena via the loading screen
    void Click_Store();       // straight to the store; the field's edit is not stored
    void Click_bye();         // quit the application
    void Click_Review_NO();   // hide the review panel
    void Click_Review_OK();   // nothing: the panel stays open

    const char* type_name() const override { return "MAIN"; }
    void dump_fields(nlohmann::json& out) const override;
};
