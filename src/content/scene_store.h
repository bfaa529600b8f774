#pragma once
// The skin store scene "Store": one preview model per skin, a grid of skin buttons, the select
// and back buttons.
#include <string>

namespace engine {
class World;
}

namespace content {

// Object names of the store's widgets, for tests and the autopilot.
namespace store_names {
inline constexpr const char* kSelectView = "select_btn_view";
inline constexpr const char* kSelect = "SelectButton";
inline constexpr const char* kBack = "BackButton";
inline constexpr const char* kModels = "m_taget";
inline constexpr const char* kButtons = "m_select";
}  // namespace store_names

// The button of skin s: "SkinButton " + s.
inline std::string skin_button_name(int s) { return "SkinButton " + std::to_string(s); }

void register_store(engine::World& world);   // the scene and the static "Store.select_btn_view_YN"

}  // namespace content
