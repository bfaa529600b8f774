#pragma once
// Store_BTN: the component the store's skin buttons call. A press raises the static event
// `player_set` with the button's skin number; the store listens to it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/component.h"

using Store_BTN_Handler = std::function<void(int32_t s)>;

// A multicast event: handlers run in subscription order; raising with no subscriber does nothing.
class Store_BTN_Event {
public:
    using Token = uint64_t;   // names one subscription, for unsubscribing

    Token subscribe(Store_BTN_Handler handler);
    void unsubscribe(Token token);       // an unknown or spent token does nothing
    void raise(int32_t s) const;         // a handler may unsubscribe while it runs
    std::size_t size() const { return handlers_.size(); }

private:
    std::vector<std::pair<Token, Store_BTN_Handler>> handlers_;
    Token next_ = 1;
};

class Store_BTN : public engine::Component {
public:
    static Store_BTN_Event player_set;   // raised with the skin number of the pressed button

    void Click_btn(int32_t s);           // skin button: raise player_set with s
    void clicked();                      // the button's object was pressed and released over it

    const char* type_name() const override { return "Store_BTN"; }
};
