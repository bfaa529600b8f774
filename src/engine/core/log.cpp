#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {
LogCapture* active_capture = nullptr;
std::FILE* log_file = nullptr;
bool log_stderr = true;

void write_line(std::FILE* out, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
}
}  // namespace

void set_log_file(std::FILE* file, bool also_stderr) {
    log_file = file;
    log_stderr = !file || also_stderr;
}

void log_line(std::string_view text) {
    if (active_capture) {
        active_capture->lines_.emplace_back(text);
        return;
    }
    if (log_file) {
        write_line(log_file, text);
        std::fflush(log_file);
    }
    if (log_stderr) write_line(stderr, text);
}

LogCapture::LogCapture() : previous_(active_capture) { active_capture = this; }
LogCapture::~LogCapture() { active_capture = previous_; }

bool LogCapture::contains(std::string_view text) const {
    return std::find(lines_.begin(), lines_.end(), text) != lines_.end();
}

}  // namespace engine
