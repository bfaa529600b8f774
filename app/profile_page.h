#pragma once
// The page's calls for the profile's export and import (web/phone_app.pre.js makes them
// window.trailArena's and the menu's buttons).
namespace engine {
class World;
}

// The world the page's calls act on, for as long as the page runs.
void attach_page_profile(engine::World& world);
