#pragma once
// The sixteen runner skins: small models of a few primitives, told apart at a glance by colour
// and by what they wear.
#include "engine/core/component.h"
#include "match/GAME_SUPER.h"

namespace engine {
class Object;
class World;
}  // namespace engine

namespace content {

// Builds the model of skin `skin` (1..16) under `parent`, named "MAIN_Player <skin>".
engine::Object& build_skin_model(engine::World& world, int skin, engine::Object* parent);

// An inactive slot named "MAIN_Player <skin>" whose model is built the first time it is shown:
// a runner carries all sixteen slots but wears one.
engine::Object& add_skin_slot(engine::World& world, int skin, engine::Object& parent);

class Skin_Model : public engine::Component {
public:
    int skin = 1;
    void start() override;   // builds the model under this object
    const char* type_name() const override { return "Skin_Model"; }
    void dump_fields(nlohmann::json& out) const override;
};

}  // namespace content
