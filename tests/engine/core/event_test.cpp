#include <gtest/gtest.h>

#include <string>

#include "engine/core/event.h"

namespace {

TEST(Event, HandlersRunInOrderAndChangesDuringARaiseWaitForTheNext) {
    engine::Event<int> event;
    std::string seen;
    int a = 0, b = 0, c = 0;
    event.raise(1);  // nobody listens: nothing happens
    event.subscribe(&a, [&](int v) {
        seen += "a" + std::to_string(v);
        event.unsubscribe(&b);  // b still runs in this round
        event.subscribe(&c, [&](int w) { seen += "c" + std::to_string(w); });
    });
    event.subscribe(&b, [&](int v) { seen += "b" + std::to_string(v); });
    event.raise(1);
    EXPECT_EQ(seen, "a1b1");
    EXPECT_EQ(event.size(), 2u);
    seen.clear();
    event.unsubscribe(&a);
    event.unsubscribe(&a);  // a second time does nothing
    event.raise(2);
    EXPECT_EQ(seen, "c2");
}

}  // namespace
