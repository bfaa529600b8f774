#pragma once
// Store: the skin store. Previews one skin model at a time, greys the skin buttons that the
// lifetime total has not unlocked yet (with their progress as a short percentage), and lets the
// player choose a previewed skin only while it is unlocked.
//
// [SECTION] Unlock rule      (pure functions of the lifetime total)
// [SECTION] Store component
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handles.h"
#include "engine/core/math.h"
#include "frontend/Store_BTN.h"

namespace engine {
class Button;
class Object;
}

// ---------------------------------------------------------------------------- [SECTION] Unlock rule
namespace store_rule {

inline constexpr int32_t kFreeButtons = 8;      // buttons 0..7 (skins 1..8) are never greyed
inline constexpr int32_t kStep = 10000;         // lifetime total per further skin

int64_t skin_quotient(int32_t total, int32_t s);  // (T + 80000) / (s * 10000), truncated; 0 for s == 0
bool skin_unlocked(int32_t total, int32_t s);     // skin test: quotient above 0; never for s <= 0
bool button_locked(int32_t total, int32_t i);     // button test: (T + 70000) / (i * 10000) <= 0, i > 7
std::string percent_label(int32_t total, int32_t i);  // "6.2%": float T / (i * 10000) * 100, cut to 3

// Name of the preview model of skin s under the model holder: the skin model name of GAME_SUPER.
std::string model_name(int32_t s);

}  // namespace store_rule

// ------------------------------------------------------------------------ [SECTION] Store component
class Store : public engine::Component {
public:
    engine::ObjectRef PO;                                  // where the select effect appears
    engine::ObjectRef m_taget;                             // holder of the preview models
    engine::ObjectRef m_select;                            // holder of the skin buttons
    static bool select_btn_view_YN;                        // the last previewed skin is unlocked
    engine::ObjectRef select_btn_view;                     // shown exactly while the above is true
    std::vector<engine::ComponentRef<engine::Button>> select_btn;  // index i stands for skin i + 1
    int32_t select_num = 0;                                // skin last previewed this visit

    static inline const engine::Color kLockedColor{0.5f, 0.5f, 0.5f, 1.f};

    void start() override;          // creation: hide select, subscribe, show current skin, grey buttons
    void update() override;         // mirror select_btn_view_YN onto select_btn_view
    void on_destroy() override;     // unsubscribe

    void Select_PlayerDisp(int32_t s);   // preview skin s; may it be chosen?
    void Click_newPlayer();              // select button: choose the previewed skin and save it
    void Click_Gm_Main();                // back button: to the main menu through the loading screen

    const char* type_name() const override { return "Store"; }
    void dump_fields(nlohmann::json& out) const override;

private:
    void hide_models();
    void show_model(int32_t s);

};
