/*
 * Walks UTF-8 text one code point at a time, in two ways. decode_one advances at least one byte
 * and turns what it cannot read into U+FFFD, so decoding, counting, cutting and deleting share one
 * idea of where characters end. utf8_sequence is strict and returns 0 for a malformed sequence,
 * leaving the choice to its caller: is_valid_utf8 fails, typeable_text drops the byte,
 * printable_text escapes it.
 */
#include "engine/ui/utf8.h"

namespace engine {

namespace {

// Length in bytes of the code point starting at text[i], and the code point itself.
std::size_t decode_one(std::string_view text, std::size_t i, char32_t& out) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the length: 0xEA is 1110 1010, so three bytes. A continuation
    // byte, or 0xF8 and up, gives 0.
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
            // Only the lead byte is consumed, so the byte that broke the sequence is read again as
            // a possible start.
            return 1;
        }
        // Each continuation byte adds six bits: EA B0 80 goes 0xA, 0x2B0, 0xAC00.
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
    // For 'a' followed by a stray 0x80 the loop stops at 'a', which decodes to 1 byte, not 2, so
    // only the last byte goes.
    if (i + decode_one(text, i, cp) != text.size()) i = text.size() - 1;  // stray byte: drop just it
    text.erase(i);
}

// Needs i < text.size(), since the first byte is read without a check; cp is left untouched when
// the result is 0.
std::size_t utf8_sequence(std::string_view text, std::size_t i, char32_t& cp) {
    const std::size_t n = text.size();
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const auto cont = [&](std::size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) {
        return i + k < n && byte(k) >= lo && byte(k) <= hi;
    };
    const unsigned b = byte(0);
    std::size_t len = 0;
    // The narrowed second-byte ranges shut out overlong forms (E0, F0), surrogates (ED) and values
    // above U+10FFFF (F4). C0, C1 and F5 upwards match no branch and stay 0.
    if (b < 0x80) len = 1;
    else if (b >= 0xC2 && b <= 0xDF) len = cont(1) ? 2 : 0;
    else if (b == 0xE0) len = cont(1, 0xA0) && cont(2) ? 3 : 0;
    else if (b == 0xED) len = cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    else if (b >= 0xE1 && b <= 0xEF) len = cont(1) && cont(2) ? 3 : 0;
    else if (b == 0xF0) len = cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    else if (b >= 0xF1 && b <= 0xF3) len = cont(1) && cont(2) && cont(3) ? 4 : 0;
    else if (b == 0xF4) len = cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    if (len == 0) return 0;
    cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (byte(k) & 0x3F);
    return len;
}

bool is_valid_utf8(std::string_view text) {
    char32_t cp;
    for (std::size_t i = 0, len = 0; i < text.size(); i += len)
        if ((len = utf8_sequence(text, i, cp)) == 0) return false;
    return true;
}

bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

std::string typeable_text(std::string_view typed) {
    std::string out;
    char32_t cp;
    for (std::size_t i = 0; i < typed.size();) {
        const std::size_t len = utf8_sequence(typed, i, cp);
        if (len == 0) {
            // Skip one byte only, so that a good character right after a bad byte is kept.
            ++i;
            continue;
        }
        if (!is_control(cp)) out.append(typed.substr(i, len));
        i += len;
    }
    return out;
}

std::string printable_text(std::string_view text) {
    constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    char32_t cp;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len = utf8_sequence(text, i, cp);
        if (len > 0 && !is_control(cp)) {
            out.append(text.substr(i, len));
        } else {
            // A control character keeps its real length: U+0085 is C2 85 and both bytes are
            // escaped, while a bad byte is escaped alone.
            len = len == 0 ? 1 : len;
            for (std::size_t k = 0; k < len; ++k) {
                const auto b = static_cast<unsigned char>(text[i + k]);
                out += "\\x";
                out += digits[b >> 4];
                out += digits[b & 0x0F];
            }
        }
        i += len;
    }
    return out;
}

}  // namespace engine
