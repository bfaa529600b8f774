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

// Well-formed UTF-8 only (no overlong forms, no surrogates, nothing above U+10FFFF): the length of
// the sequence at text[i], 0 when the bytes there are not one; `cp` receives its code point.
std::size_t utf8_sequence(std::string_view text, std::size_t i, char32_t& cp);
bool is_valid_utf8(std::string_view text);
bool is_control(char32_t cp);                               // C0, DEL and C1 controls

// What a text field keeps of typed text: well-formed UTF-8 without control characters.
std::string typeable_text(std::string_view typed);
// For printing and logging: control characters and bytes that are not UTF-8 become \xNN, so a
// name can never send escapes to a terminal.
std::string printable_text(std::string_view text);

}  // namespace engine
