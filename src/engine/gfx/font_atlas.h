#pragma once
// The UI font: Nanum Gothic (Latin and Hangul) from the system's fonts, with atlases of only the
// glyphs in use, rasterized at every pixel size drawn so thin strokes stay crisp (a font scaled
// down from one large bake loses them). Each size has an atlas and a texture of its own, so a new
// size (a screen coming in) bakes that size alone, about a millisecond, at most kSizesPerFrame a
// frame (text waiting for its size is drawn from the nearest one meanwhile, a frame or two); new
// glyphs (a bot name, a typed name) re-bake every size, as many a frame. Text drawn with a font
// must have its atlas's texture pushed (ui_painter's add_text does). The whole Korean range would
// take ~185 ms a size.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "engine/gfx/ui_font.h"

namespace engine::gfx {

class FontAtlas {
public:
    static constexpr int kMaxSizes = 24;   // more sizes than that: keep only the last frame's
    static constexpr int kSizesPerFrame = 3;

    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // The font every size is baked from; without one, ImGui's own Latin font.
    void init(UiFont font);
    // Notes the glyphs of a text; returns true when some were new.
    bool want(std::string_view utf8);
    // Notes a pixel size drawn this frame (rounded to whole pixels); returns that size.
    float want_size(float px);
    // Bakes sizes asked for and not baked yet, this frame's first, at most kSizesPerFrame; when
    // glyphs were added, every size is baked again so.
    void rebuild_if_needed();
    // The font baked at the size nearest to `px` (exact once a want_size(px) frame was built).
    ImFont* font(float px) const;
    int builds() const { return builds_; }           // bakes of every size at once (the first; new glyphs)
    int sizes_baked() const { return sizes_baked_; } // sizes baked alone since
    void release();   // the textures, while the GL context is current

private:
    struct Baked;
    std::unique_ptr<Baked> bake(int size);

    UiFont font_;                                    // read once, baked from for every size
    std::vector<bool> known_ = std::vector<bool>(0x10000, false);   // ImGui's glyphs are 16-bit
    std::vector<char32_t> glyphs_;
    ImVector<ImWchar> ranges_;   // the atlases point into it until the next bake of all
    bool new_glyphs_ = true;
    std::vector<int> frame_sizes_;                  // asked for since the last call
    std::vector<int> pending_;                      // asked for, not baked yet
    std::vector<std::unique_ptr<Baked>> baked_;     // by size, ascending
    int builds_ = 0;
    int sizes_baked_ = 0;
};

}  // namespace engine::gfx
