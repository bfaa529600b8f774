#pragma once
// Store_View: the store as those who only look at it see it (the window's presenter): each skin
// button with the model it pictures, whether it is locked and whether its skin is the one worn.
// Read from the world on the frontend's side, so readers need no store field or rule. The view
// holds pointers into the world: read it before the world steps again.
#include <vector>

namespace engine {
class World;
class Object;
}  // namespace engine

namespace store_view {

struct Skin_Button {
    const engine::Object* button = nullptr;
    int skin = 0;                            // 1 for the first button
    const engine::Object* model = nullptr;   // the store's preview model of that skin
    bool locked = false;                     // drawn greyed: the lifetime total has not reached it
    bool worn = false;
};

// Every skin button of the store that shows and has a model, in button order; empty without one.
void read_store(const engine::World& world, std::vector<Skin_Button>& out);

}  // namespace store_view
