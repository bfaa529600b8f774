#pragma once
// Text that does not fit its box: cut at a character boundary and ended with an ellipsis. For
// drawing only; the string itself is never changed.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

inline constexpr std::string_view kEllipsis = "\xE2\x80\xA6";   // U+2026

// `text` whole when width(text) <= max_width; else the longest start of it (whole UTF-8
// characters, trailing spaces dropped) that fits together with the ellipsis; the ellipsis alone
// when nothing does.
std::string fit_with_ellipsis(std::string_view text, float max_width,
                              const std::function<float(std::string_view)>& width);

}  // namespace engine
