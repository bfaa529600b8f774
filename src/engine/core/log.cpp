#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {
LogCapture* active_capture = nullptr;
}

void log_line(std::string_view text) {
    if (active_capture) {
        active_capture->lines_.emplace_back(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
}

LogCapture::LogCapture() : previous_(active_capture) { active_capture = this; }
LogCapture::~LogCapture() { active_capture = previous_; }

bool LogCapture::contains(std::string_view text) const {
    return std::find(lines_.begin(), lines_.end(), text) != lines_.end();
}

}  // namespace engine
