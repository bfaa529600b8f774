#include "engine/ui/utf8.h"

namespace engine {

namespace {

// Length in bytes of the code point starting at text[i], and the code point itself.
std::size_t decode_one(std::string_view text, std::size_t i, char32_t& out) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > text.size()) {
        out = U'\uFFFD';
        return 1;
    }
    char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b >> 6) != 0x2) {
            out = U'\uFFFD';
            return 1;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    out = cp;
    return len;
}

}  // namespace

std::vector<char32_t> utf8_decode(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        i += decode_one(text, i, cp);
        out.push_back(cp);
    }
    return out;
}

std::size_t utf8_length(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++n) {
        char32_t cp;
        i += decode_one(text, i, cp);
    }
    return n;
}

std::string utf8_prefix(std::string_view text, std::size_t code_points) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < code_points && i < text.size(); ++n) {
        char32_t cp;
        i += decode_one(text, i, cp);
    }
    return std::string(text.substr(0, i));
}

void utf8_pop_back(std::string& text) {
    if (text.empty()) return;
    std::size_t i = text.size() - 1;
    // Step back over continuation bytes, but never more than one code point's worth.
    while (i > 0 && text.size() - i < 4 && (static_cast<unsigned char>(text[i]) >> 6) == 0x2) --i;
    char32_t cp;
    if (i + decode_one(text, i, cp) != text.size()) i = text.size() - 1;  // stray byte: drop just it
    text.erase(i);
}

}  // namespace engine
