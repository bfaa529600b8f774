#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {
// Where lines go, for the process's life. A background scene load may log from its worker thread
// while the game thread logs or a test opens or closes a capture: one lock keeps each line whole
// and the capture stack sound.
std::mutex log_lock;
LogCapture* active_capture = nullptr;
std::FILE* log_file = nullptr;
bool log_stderr = true;

void write_line(std::FILE* out, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
}
}  // namespace

void set_log_file(std::FILE* file, bool also_stderr) {
    const std::lock_guard hold(log_lock);
    log_file = file;
    log_stderr = !file || also_stderr;
}

void log_line(std::string_view text) {
    const std::lock_guard hold(log_lock);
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

LogCapture::LogCapture() {
    const std::lock_guard hold(log_lock);
    previous_ = active_capture;
    active_capture = this;
}

LogCapture::~LogCapture() {
    const std::lock_guard hold(log_lock);
    // Captures close in the reverse order they opened; one closed out of turn is taken out of the
    // stack where it stands, so no line is ever sent to a capture that is gone.
    for (LogCapture** at = &active_capture; *at; at = &(*at)->previous_)
        if (*at == this) {
            *at = previous_;
            break;
        }
}

std::vector<std::string> LogCapture::lines() const {
    const std::lock_guard hold(log_lock);
    return lines_;
}

bool LogCapture::contains(std::string_view text) const {
    const std::lock_guard hold(log_lock);
    return std::find(lines_.begin(), lines_.end(), text) != lines_.end();
}

void LogCapture::clear() {
    const std::lock_guard hold(log_lock);
    lines_.clear();
}

}  // namespace engine
