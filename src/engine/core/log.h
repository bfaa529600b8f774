#pragma once
// Plain text log lines: no level, no format. They go to stderr; a test can capture them.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

void log_line(std::string_view text);  // one line, written as given

// While alive, log lines are collected here (and not written to stderr). Captures nest.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view text) const;  // some line equals text
    void clear() { lines_.clear(); }

private:
    friend void log_line(std::string_view text);
    std::vector<std::string> lines_;
    LogCapture* previous_;
};

}  // namespace engine
