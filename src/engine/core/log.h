#pragma once
// Plain text log lines: no level, no format. They go to stderr, or to a file the program chose;
// a test can capture them.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

void log_line(std::string_view text);  // one line, written as given

// From now on lines go to `file` (the caller keeps it open; null: back to stderr alone), and to
// stderr as well when `also_stderr`. Each line is flushed, so a crash keeps what came before it.
void set_log_file(std::FILE* file, bool also_stderr);

// While alive, log lines are collected here (and not written to stderr), from any thread. Captures
// nest: the newest one open gets the lines. The log itself lives for the process.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;       // a copy: a worker may be adding one
    bool contains(std::string_view text) const;  // some line equals text
    void clear();

private:
    friend void log_line(std::string_view text);
    std::vector<std::string> lines_;
    LogCapture* previous_;
};

}  // namespace engine
