#pragma once
// Event<Args...>: a multicast event. Handlers run in subscription order; raising with no
// subscriber does nothing. A listener subscribes under its own address and unsubscribes by it.
// The handler list is copied on write, so a handler may subscribe or unsubscribe while it runs
// without disturbing the round in progress.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    void subscribe(const void* subscriber, Handler handler) {
        auto next = std::make_shared<std::vector<Entry>>(entries_ ? *entries_ : std::vector<Entry>{});
        next->push_back({subscriber, std::move(handler)});
        entries_ = std::move(next);
    }

    // Drops the subscriber's latest subscription; nothing when it has none.
    void unsubscribe(const void* subscriber) {
        if (!entries_) return;
        auto it = std::find_if(entries_->rbegin(), entries_->rend(),
                               [&](const Entry& e) { return e.subscriber == subscriber; });
        if (it == entries_->rend()) return;
        auto next = std::make_shared<std::vector<Entry>>(*entries_);
        next->erase(next->begin() + (std::distance(it, entries_->rend()) - 1));
        entries_ = std::move(next);
    }

    void raise(Args... args) const {
        const auto round = entries_;  // keeps this round's list alive whatever the handlers do
        if (!round) return;
        for (const Entry& e : *round)
            if (e.handler) e.handler(args...);
    }

    std::size_t size() const { return entries_ ? entries_->size() : 0; }

private:
    struct Entry {
        const void* subscriber;
        Handler handler;
    };
    std::shared_ptr<const std::vector<Entry>> entries_;
};

}  // namespace engine
