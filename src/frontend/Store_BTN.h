#pragma once
// Store_BTN: the component the store's skin buttons call. A press raises the static event
// `player_set` with the button's skin number; the store listens to it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"

using Store_BTN_Event = engine::Event<int32_t>;

class Store_BTN : public engine::Component {
public:
    static Store_BTN_Event player_set;   // raised with the skin number of the pressed button

    void Click_btn(int32_t s);           // skin button: raise player_set with s
    void clicked();                      // the button's object was pressed and released over it

    const char* type_name() const override { return "Store_BTN"; }
};
