#pragma once
// UTF-8 helpers for names and typed text (Hangul included): code points, not bytes.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

std::vector<char32_t> utf8_decode(std::string_view text);  // invalid bytes become U+FFFD
std::size_t utf8_length(std::string_view text);            // number of code points
std::string utf8_prefix(std::string_view text, std::size_t code_points);  // at most that many
void utf8_pop_back(std::string& text);                      // removes the last code point

}  // namespace engine
