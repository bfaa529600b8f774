// Log captures: lines from any thread arrive whole, and captures closed in any order leave the
// log sound (no line goes to one that is gone).
#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"

namespace {

TEST(LogCapture, CollectsEveryLineOfSeveralThreadsWhole) {
    constexpr int kThreads = 4, kLines = 500;
    engine::LogCapture log;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                engine::log_line("worker " + std::to_string(t) + " line " + std::to_string(i));
        });
    for (std::thread& w : workers) w.join();
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), std::size_t(kThreads * kLines));
    for (int t = 0; t < kThreads; ++t)
        for (int i : {0, kLines / 2, kLines - 1})
            EXPECT_TRUE(log.contains("worker " + std::to_string(t) + " line " + std::to_string(i)));
}

TEST(LogCapture, ClosedInAnyOrderTheNewestOpenOneGetsTheLines) {
    struct Case {
        bool outer_first;   // close the outer capture while the inner one is open
    };
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.outer_first ? "outer closed first" : "inner closed first");
        engine::LogCapture around;   // takes what the two below do not
        auto outer = std::make_unique<engine::LogCapture>();
        auto inner = std::make_unique<engine::LogCapture>();
        engine::log_line("one");
        EXPECT_TRUE(inner->contains("one"));
        (c.outer_first ? outer : inner).reset();
        engine::log_line("two");
        const engine::LogCapture& open = c.outer_first ? *inner : *outer;
        EXPECT_EQ(open.lines().back(), "two");
        (c.outer_first ? inner : outer).reset();
        engine::log_line("three");
        EXPECT_EQ(around.lines(), std::vector<std::string>{"three"});
    }
}

}  // namespace
