#include "engine/gfx/font_atlas.h"

#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "engine/ui/utf8.h"

namespace engine::gfx {

namespace {
constexpr int kDefaultPixels = 24;
}

void FontAtlas::init(UiFont font) {
    font_ = std::move(font);
    for (char32_t c = 0x20; c < 0x7F; ++c) want(std::string(1, char(c)));
    want("\xE2\x80\xA6");   // the ellipsis of cut texts
}

bool FontAtlas::want(std::string_view utf8) {
    bool added = false;
    for (char32_t c : utf8_decode(utf8)) {
        if (c >= 0x10000 || c < 0x20 || known_[c]) continue;
        known_[c] = true;
        glyphs_.push_back(c);
        added = true;
    }
    dirty_ = dirty_ || added;
    return added;
}

float FontAtlas::want_size(float px) {
    const int size = std::clamp(int(std::lround(px)), 6, 256);
    if (!std::binary_search(sizes_.begin(), sizes_.end(), size)) dirty_ = true;
    if (std::find(frame_sizes_.begin(), frame_sizes_.end(), size) == frame_sizes_.end()) frame_sizes_.push_back(size);
    return float(size);
}

ImFont* FontAtlas::font(float px) const {
    if (fonts_.empty()) return nullptr;
    const auto it = std::lower_bound(fonts_.begin(), fonts_.end(), int(std::lround(px)),
                                     [](const auto& entry, int size) { return entry.first < size; });
    if (it == fonts_.end()) return fonts_.back().second;
    if (it == fonts_.begin() || it->first - px < px - std::prev(it)->first) return it->second;
    return std::prev(it)->second;
}

void FontAtlas::rebuild_if_needed() {
    if (!dirty_) {
        frame_sizes_.clear();
        return;
    }
    dirty_ = false;
    if (sizes_.size() + frame_sizes_.size() > std::size_t(kMaxSizes)) sizes_.clear();
    sizes_.insert(sizes_.end(), frame_sizes_.begin(), frame_sizes_.end());
    if (sizes_.empty()) sizes_.push_back(kDefaultPixels);
    std::sort(sizes_.begin(), sizes_.end());
    sizes_.erase(std::unique(sizes_.begin(), sizes_.end()), sizes_.end());
    frame_sizes_.clear();

    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    fonts_.clear();
    if (font_.bytes) {
        ImFontGlyphRangesBuilder builder;
        for (char32_t c : glyphs_) builder.AddChar(ImWchar(c));
        builder.AddChar(ImWchar(0xFFFD));
        ranges_.clear();
        builder.BuildRanges(&ranges_);
        for (int size : sizes_) {
            ImFontConfig config;
            config.OversampleH = 1;   // drawn at the size it was baked: one texel a pixel
            config.OversampleV = 1;
            config.PixelSnapH = true;
            config.FontDataOwnedByAtlas = false;   // font_ keeps the bytes for every build
            ImFont* f = io.Fonts->AddFontFromMemoryTTF(const_cast<char*>(font_.bytes->data()), int(font_.bytes->size()),
                                                       float(size), &config, ranges_.Data);
            if (!f) {
                log_line("cannot load font " + font_.path);
                fonts_.clear();
                io.Fonts->Clear();
                break;
            }
            fonts_.emplace_back(size, f);
        }
    }
    if (fonts_.empty()) {
        ImFontConfig config;
        config.SizePixels = float(kDefaultPixels);
        fonts_.emplace_back(kDefaultPixels, io.Fonts->AddFontDefault(&config));
    }
    io.Fonts->Build();
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
    ++builds_;
}

}  // namespace engine::gfx
