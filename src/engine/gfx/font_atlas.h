#pragma once
// The UI font: Nanum Gothic (Latin and Hangul) from the system's fonts, with an atlas of only the
// glyphs in use. New glyphs (a bot name, a typed name) trigger a rebuild before the next frame;
// building for the glyphs a screen shows takes a few milliseconds, the whole Korean range ~185 ms.
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

namespace engine::gfx {

class FontAtlas {
public:
    static constexpr float kBakePixels = 48.f;   // drawn scaled to each text's size

    // Finds the font file; false (and logged) when it is missing: ImGui's own Latin font is used.
    bool init();
    // Notes the glyphs of a text; returns true when some were new.
    bool want(std::string_view utf8);
    // Rebuilds the atlas and its texture when glyphs were added since the last build.
    void rebuild_if_needed();
    ImFont* font() const { return font_; }
    int builds() const { return builds_; }

private:
    std::string path_;
    std::vector<bool> known_ = std::vector<bool>(0x10000, false);   // ImGui's glyphs are 16-bit
    std::vector<char32_t> glyphs_;
    ImVector<ImWchar> ranges_;   // the atlas points into it until the next build
    bool dirty_ = true;
    ImFont* font_ = nullptr;
    int builds_ = 0;
};

// Where NanumGothic.ttf is installed, or empty.
std::string find_ui_font();

}  // namespace engine::gfx
