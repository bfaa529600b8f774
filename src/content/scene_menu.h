#pragma once
// The main menu scene "Main" (also reached as "MAIN") and the menu's preview templates
// "Player/MAIN_Player 1".."16". register_front_end also registers the store and the trail demo.
namespace engine {
class World;
}

namespace content {

// Object names of the menu's widgets, for tests and the autopilot.
namespace menu_names {
inline constexpr const char* kNameField = "NameField";
inline constexpr const char* kPlay = "PlayButton";
inline constexpr const char* kStore = "StoreButton";
inline constexpr const char* kQuit = "QuitButton";
inline constexpr const char* kReviewPanel = "Review_Pan";
inline constexpr const char* kReviewOK = "ReviewOKButton";
inline constexpr const char* kReviewNO = "ReviewNOButton";
}  // namespace menu_names

void register_menu(engine::World& world);       // "Main", its alias "MAIN", the preview templates
void register_front_end(engine::World& world);  // menu, store and trail demo

}  // namespace content
