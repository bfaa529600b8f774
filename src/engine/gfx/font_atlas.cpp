/*
 * Bakes one ImGui atlas and one GL texture per pixel size, holding only the glyphs that texts have
 * asked for. want() and want_size() merely record requests; rebuild_if_needed() turns them into
 * atlases, a few at a time, and carries the rest over in pending_. font() then picks the nearest
 * size from baked_, which is kept sorted for it. A rebuild can destroy atlases, so an ImFont
 * pointer obtained before it must not be used after it. Baking and releasing need the GL context
 * current.
 */
#include "engine/gfx/font_atlas.h"

#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/log.h"
#include "engine/gfx/gl.h"
#include "engine/ui/utf8.h"

namespace engine::gfx {

namespace {
constexpr int kDefaultPixels = 24;
}

struct FontAtlas::Baked {
    int size = 0;
    ImFontAtlas atlas;
    ImFont* font = nullptr;
    GLuint texture = 0;
};

FontAtlas::FontAtlas() = default;

FontAtlas::~FontAtlas() {
    // Textures cannot be deleted without a current context, and the destructor cannot count on
    // one, so it only reports them. release() has to run first.
    for (const auto& b : baked_)
        if (b->texture) log_line("font textures left without their GL context");
}

void FontAtlas::release() {
    for (auto& b : baked_) {
        if (b->texture) glDeleteTextures(1, &b->texture);
        b->texture = 0;
    }
    baked_.clear();
}

void FontAtlas::init(UiFont font) {
    font_ = std::move(font);
    // ImGui's own atlas only serves its frame: every text is drawn from ours.
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    io.Fonts->AddFontDefault();
    io.Fonts->Build();
    // The printable ASCII characters, 0x20 to 0x7E, are noted up front, so ordinary Latin text
    // causes no later bake of every size.
    for (char32_t c = 0x20; c < 0x7F; ++c) want(std::string(1, char(c)));
    want("\xE2\x80\xA6");   // the ellipsis of cut texts
}

bool FontAtlas::want(std::string_view utf8) {
    bool added = false;
    for (char32_t c : utf8_decode(utf8)) {
        // The range test must come before the lookup: known_ has 0x10000 entries, and a larger
        // code point would index past its end.
        if (c >= 0x10000 || c < 0x20 || known_[c]) continue;
        known_[c] = true;
        glyphs_.push_back(c);
        added = true;
    }
    // Stays set until the next rebuild, even if later texts bring nothing new.
    new_glyphs_ = new_glyphs_ || added;
    return added;
}

float FontAtlas::want_size(float px) {
    // 13.5 becomes 14, 2 becomes 6 and 400 becomes 256.
    const int size = std::clamp(int(std::lround(px)), 6, 256);
    if (std::find(frame_sizes_.begin(), frame_sizes_.end(), size) == frame_sizes_.end()) frame_sizes_.push_back(size);
    return float(size);
}

ImFont* FontAtlas::font(float px) const {
    // Before the first bake only ImGui's own font exists, the one init() added.
    if (baked_.empty()) return ImGui::GetIO().Fonts->Fonts[0];
    const auto it = std::lower_bound(baked_.begin(), baked_.end(), int(std::lround(px)),
                                     [](const auto& b, int size) { return b->size < size; });
    if (it == baked_.end()) return baked_.back()->font;
    // The iterator is at the first size not below px, so the nearest is that one or its
    // predecessor. With 16 and 24 baked, 19 takes 16 (5 away against 3), and a tie at 20 also goes
    // to the smaller.
    if (it == baked_.begin() || float((*it)->size) - px < px - float((*std::prev(it))->size)) return (*it)->font;
    return (*std::prev(it))->font;
}

std::unique_ptr<FontAtlas::Baked> FontAtlas::bake(int size) {
    auto b = std::make_unique<Baked>();
    b->size = size;
    ImFontConfig config;
    config.OversampleH = 1;   // drawn at the size it was baked: one texel a pixel
    config.OversampleV = 1;
    config.PixelSnapH = true;
    if (!font_.bytes) {
        config.SizePixels = float(size);
        b->font = b->atlas.AddFontDefault(&config);
    } else {
        // Handed over as the atlas's own, or ImGui would copy the whole file (4 MB, ~3.5 ms) for
        // each size; then taken back, so the one copy read at start serves every size.
        b->font = b->atlas.AddFontFromMemoryTTF(const_cast<char*>(font_.bytes->data()), int(font_.bytes->size()), float(size),
                                                &config, ranges_.Data);
        for (ImFontConfig& c : b->atlas.ConfigData) c.FontDataOwnedByAtlas = false;
    }
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    if (!b->font || !b->atlas.Build()) {
        log_line("cannot bake the UI font " + font_.path + " at " + std::to_string(size) + " px");
        return nullptr;
    }
    b->atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
    glGenTextures(1, &b->texture);
    glBindTexture(GL_TEXTURE_2D, b->texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    // ImGui carries the GL texture name as its opaque texture id, so draw commands using this
    // atlas can name the right texture.
    b->atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(b->texture)));
    b->atlas.ClearTexData();   // on the GPU now; the glyphs' places stay
    return b;
}

void FontAtlas::rebuild_if_needed() {
    const auto baked = [&](int size) {
        return std::any_of(baked_.begin(), baked_.end(), [&](const auto& b) { return b->size == size; });
    };
    if (new_glyphs_) {
        // Every size again, with the glyphs of the ones baked before.
        for (const auto& b : baked_) pending_.push_back(b->size);
        release();
        ImFontGlyphRangesBuilder builder;
        for (char32_t c : glyphs_) builder.AddChar(ImWchar(c));
        builder.AddChar(ImWchar(0xFFFD));
        ranges_.clear();
        builder.BuildRanges(&ranges_);
    }
    // This frame's sizes go first.
    std::vector<int> order;
    // The lambda reads baked_ as it is now, so after a release every requested size counts as
    // missing.
    for (int size : frame_sizes_)
        if (!baked(size)) order.push_back(size);
    for (int size : pending_)
        if (!baked(size) && std::find(order.begin(), order.end(), size) == order.end()) order.push_back(size);
    // Nothing baked and nothing asked for: one default size still gives font() an atlas with the
    // noted glyphs.
    if (order.empty() && baked_.empty()) order.push_back(kDefaultPixels);
    // For example, 23 baked and 2 to come make 25, over the limit of 24. Sizes not asked for since
    // the last call are then dropped from both lists, the waiting ones included.
    if (baked_.size() + order.size() > std::size_t(kMaxSizes)) {
        // Too many: keep the sizes of this frame only.
        std::erase_if(baked_, [&](std::unique_ptr<Baked>& b) {
            if (std::find(frame_sizes_.begin(), frame_sizes_.end(), b->size) != frame_sizes_.end()) return false;
            glDeleteTextures(1, &b->texture);
            return true;
        });
        std::erase_if(order, [&](int size) { return std::find(frame_sizes_.begin(), frame_sizes_.end(), size) == frame_sizes_.end(); });
    }
    frame_sizes_.clear();
    const std::size_t now = std::min(order.size(), std::size_t(kSizesPerFrame));
    // A size that fails to bake is not put back in pending_, so it is tried again only when it is
    // requested anew.
    for (std::size_t i = 0; i < now; ++i)
        if (auto b = bake(order[i])) baked_.push_back(std::move(b));
    pending_.assign(order.begin() + std::ptrdiff_t(now), order.end());
    // font() does a binary search, which needs ascending sizes.
    std::sort(baked_.begin(), baked_.end(), [](const auto& a, const auto& b) { return a->size < b->size; });
    if (new_glyphs_) ++builds_;
    else sizes_baked_ += int(now);
    new_glyphs_ = false;
}

}  // namespace engine::gfx
