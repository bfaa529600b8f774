#pragma once
// Loding: the loading screen through which every arena switch and every way back to the menu
// passes. The caller writes the target into SC and loads "Loding"; one frame later the screen
// turns "MAP" into a random arena, loads the target in the background while Bar grows, and lets
// it replace everything once the load holds at 0.9.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handles.h"
#include "engine/core/routine.h"

namespace engine {
class AsyncLoad;
}

class Loding : public engine::Component {
public:
    static std::string SC;                  // target scene name; written before "Loding" is loaded

    engine::ObjectRef Bar;                  // the progress bar; its x scale is its width
    std::shared_ptr<engine::AsyncLoad> oper;   // the running load of the target
    engine::RoutineHandle m_Loding_Start;   // the running Loding_Start, so it can stop itself

    static constexpr float kActivateAt = 0.9f;   // the load holds here until activation is allowed
    static constexpr float kBarStep = 0.3f;      // growth per frame, not per second

    void start() override;                  // starts Loding_Start
    engine::Routine Loding_Start();

    const char* type_name() const override { return "Loding"; }
    void dump_fields(nlohmann::json& out) const override;
};

// The scene a target names: any target containing "MAP" (case-sensitive) becomes "MAP_" and a
// random 1 to 4, so no caller can pick an arena; every other target is loaded as it is.
std::string loding_target(const std::string& sc);
