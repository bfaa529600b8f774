#include "frontend/Store_BTN.h"

#include <algorithm>

#include "engine/core/log.h"

Store_BTN_Event Store_BTN::player_set;

Store_BTN_Event::Token Store_BTN_Event::subscribe(Store_BTN_Handler handler) {
    const Token token = next_++;
    handlers_.emplace_back(token, std::move(handler));
    return token;
}

void Store_BTN_Event::unsubscribe(Token token) {
    std::erase_if(handlers_, [token](const auto& h) { return h.first == token; });
}

void Store_BTN_Event::raise(int32_t s) const {
    // A copy, so a handler that unsubscribes (or subscribes) does not disturb this round.
    const auto handlers = handlers_;
    for (const auto& [token, handler] : handlers)
        if (handler) handler(s);
}

void Store_BTN::Click_btn(int32_t s) { player_set.raise(s); }

void Store_BTN::clicked() { engine::log_line("AAAA"); }
