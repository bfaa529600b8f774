// Names as text: what a field keeps of typed bytes, and how a name is printed.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/utf8.h"

namespace {

TEST(NameText, PrintingEscapesControlsAndBytesThatAreNotUtf8) {
    const struct {
        std::string name, printed;
    } cases[] = {
        {"Player", "Player"},
        {"Gem젬 한글", "Gem젬 한글"},
        {"\x1B]0;title\x07", "\\x1B]0;title\\x07"},
        {"a\rb\n", "a\\x0Db\\x0A"},
        {"\x7F\xC2\x9B", "\\x7F\\xC2\\x9B"},           // DEL and the C1 escape
        {"bad\xFF", "bad\\xFF"},
        {"\xE0\x80\xAF", "\\xE0\\x80\\xAF"},            // an overlong slash
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // above U+10FFFF
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::printable_text(c.name), c.printed) << c.printed;
        EXPECT_EQ(engine::typeable_text(c.printed), c.printed) << "what is printed can be typed back";
    }
}

TEST(NameText, Utf8ValidityIsStrict) {
    for (const std::string ok : {"", "abc", "젬", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF", "\xC2\x80"})
        EXPECT_TRUE(engine::is_valid_utf8(ok)) << ok;
    for (const std::string bad : {"\xFF", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xEC\xA0", "\x80"})
        EXPECT_FALSE(engine::is_valid_utf8(bad)) << bad;
}

}  // namespace
