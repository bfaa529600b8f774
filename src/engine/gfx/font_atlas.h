#pragma once
// The UI font: Nanum Gothic (Latin and Hangul) from the system's fonts, with an atlas of only the
// glyphs in use, rasterized at every pixel size drawn so thin strokes stay crisp (a font scaled
// down from one large bake loses them). New glyphs (a bot name, a typed name) or a new size
// trigger a rebuild before the next frame; building for the glyphs a screen shows takes a few
// milliseconds, the whole Korean range ~185 ms.
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "engine/gfx/ui_font.h"

namespace engine::gfx {

class FontAtlas {
public:
    static constexpr int kMaxSizes = 24;   // more sizes than that: keep only the last frame's

    // The font every size is baked from; without one, ImGui's own Latin font.
    void init(UiFont font);
    // Notes the glyphs of a text; returns true when some were new.
    bool want(std::string_view utf8);
    // Notes a pixel size drawn this frame (rounded to whole pixels); returns that size.
    float want_size(float px);
    // Rebuilds the atlas and its texture when glyphs or sizes were added since the last build.
    void rebuild_if_needed();
    // The font baked at the size nearest to `px` (exact once a want_size(px) frame was built).
    ImFont* font(float px) const;
    int builds() const { return builds_; }

private:
    UiFont font_;
    std::vector<bool> known_ = std::vector<bool>(0x10000, false);   // ImGui's glyphs are 16-bit
    std::vector<char32_t> glyphs_;
    ImVector<ImWchar> ranges_;   // the atlas points into it until the next build
    bool dirty_ = true;
    std::vector<int> sizes_;                        // baked, ascending
    std::vector<int> frame_sizes_;                  // asked for since the last build
    std::vector<std::pair<int, ImFont*>> fonts_;    // by size, ascending
    int builds_ = 0;
};

}  // namespace engine::gfx
