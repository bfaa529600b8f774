// Cutting a text to its box: whole characters (Hangul too), an ellipsis, nothing when it fits.
#include <gtest/gtest.h>

#include "engine/ui/text_fit.h"
#include "engine/ui/utf8.h"

namespace {

// Every character 10 wide, the ellipsis too.
float width(std::string_view s) { return 10.f * float(engine::utf8_decode(s).size()); }

TEST(TextFit, CutsWholeCharactersAndEndsWithAnEllipsis) {
    struct Case {
        const char* text;
        float max;
        const char* shown;
    };
    const Case cases[] = {
        {"Player", 60.f, "Player"},                 // fits exactly
        {"Player", 59.f, "Play\xE2\x80\xA6"},
        {"A long bot name", 80.f, "A long\xE2\x80\xA6"},   // the space before the cut goes
        {"Gem젬젬젬", 50.f, "Gem젬\xE2\x80\xA6"},
        {"젬젬젬", 25.f, "젬\xE2\x80\xA6"},
        {"Player", 5.f, "\xE2\x80\xA6"},            // no room at all: the ellipsis alone
        {"", 0.f, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::fit_with_ellipsis(c.text, c.max, width), c.shown) << c.text << " in " << c.max;
}

}  // namespace
