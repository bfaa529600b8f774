#include "engine/gfx/ui_painter.h"

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include "engine/gfx/gl.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text_fit.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

namespace engine::gfx {

namespace {

constexpr float kFieldPadding = 10.f;   // reference pixels between a field's edge and its text
constexpr float kLabelPixels = 20.f;    // floating names, in reference pixels

ImU32 to_imgui(Color c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

// Our rectangles are y up; ImGui's are y down.
ImVec2 flip(Vec2 p, float screen_h) { return ImVec2(p.x, screen_h - p.y); }

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return lines;
        start = end + 1;
    }
}

// Text from one of the font's atlases: its texture goes with it (shapes keep ImGui's own).
void add_text(ImDrawList& dl, ImFont& font, float size, ImVec2 at, ImU32 col, const char* begin, const char* end = nullptr) {
    dl.PushTextureID(font.ContainerAtlas->TexID);
    dl.AddText(&font, size, at, col, begin, end);
    dl.PopTextureID();
}

// Pixel sizes are whole, so each text is drawn from glyphs baked at exactly its size.
float pixel_size(float reference_size, float scale) { return std::clamp(std::round(reference_size * scale), 6.f, 256.f); }

void draw_text(ImDrawList& dl, const FontAtlas& fonts, const Text& t, const ScreenRect& r, float scale, float screen_h,
               float fade = 1.f) {
    const float size = pixel_size(t.font_size, scale);
    ImFont& font = *fonts.font(size);
    const std::vector<std::string_view> lines = split_lines(t.text);
    const float line_h = size * 1.15f;
    const float block_h = line_h * float(lines.size());
    const int a = int(t.alignment);
    const int column = a % 3;  // left, centre, right
    const int row = a / 3;     // upper, middle, lower
    // Top of the block in ImGui's y-down pixels.
    const float top = screen_h - r.max.y;
    const float height = r.max.y - r.min.y;
    float y = row == 0 ? top : row == 1 ? top + (height - block_h) * 0.5f : top + height - block_h;
    const auto width = [&](std::string_view s) { return font.CalcTextSizeA(size, FLT_MAX, 0.f, s.data(), s.data() + s.size()).x; };
    for (std::string_view whole : lines) {
        // Too long for its box: cut on screen only; the text itself stays whole.
        const std::string line = fit_with_ellipsis(whole, r.max.x - r.min.x, width);
        const float w = width(line);
        const float x = std::round(column == 0 ? r.min.x : column == 1 ? (r.min.x + r.max.x - w) * 0.5f : r.max.x - w);
        add_text(dl, font, size, ImVec2(x, std::round(y)), to_imgui(Color(Vec3(t.color), t.color.a * fade)), line.data(),
                   line.data() + line.size());
        y += line_h;
    }
}

void draw_field(ImDrawList& dl, const FontAtlas& fonts, const InputField& f, const ScreenRect& r, float scale, float screen_h,
                bool caret_on) {
    const float size = pixel_size(f.font_size, scale);
    ImFont& font = *fonts.font(size);
    const float pad = kFieldPadding * scale;
    const bool show_placeholder = f.text.empty() && !f.focused();
    const std::string& s = show_placeholder ? f.placeholder : f.text;
    const ImVec2 text_size = font.CalcTextSizeA(size, FLT_MAX, 0.f, s.c_str());
    const ImVec2 at(std::round(r.min.x + pad), std::round(screen_h - r.max.y + (r.max.y - r.min.y - size) * 0.5f));
    dl.PushClipRect(flip({r.min.x, r.max.y}, screen_h), flip({r.max.x, r.min.y}, screen_h), true);
    if (f.all_selected() && !s.empty())
        dl.AddRectFilled(at, ImVec2(at.x + text_size.x, at.y + size), to_imgui({0.55f, 0.7f, 1.f, 0.6f}));
    add_text(dl, font, size, at, to_imgui(show_placeholder ? f.placeholder_color : f.text_color), s.c_str());
    if (f.focused() && caret_on) {
        const float x = at.x + text_size.x + 1.f;
        dl.AddLine(ImVec2(x, at.y), ImVec2(x, at.y + size), to_imgui(f.text_color), std::max(1.f, scale * 2.f));
    }
    dl.PopClipRect();
}

void draw_label(ImDrawList& dl, const FontAtlas& fonts, const Label& label, const glm::mat4& view_proj, Vec2 screen,
                float scale) {
    const glm::vec4 clip = view_proj * glm::vec4(label.at, 1.f);
    if (clip.w <= 0.f) return;
    const Vec2 ndc = Vec2(clip) / clip.w;
    if (std::abs(ndc.x) > 1.2f || std::abs(ndc.y) > 1.2f) return;
    const ImVec2 at((ndc.x * 0.5f + 0.5f) * screen.x, (0.5f - ndc.y * 0.5f) * screen.y);
    const float size = pixel_size(kLabelPixels * label.scale, scale);
    ImFont& font = *fonts.font(size);
    const ImVec2 text = font.CalcTextSizeA(size, FLT_MAX, 0.f, label.text.c_str());
    const float pad = std::round(size * 0.3f);
    const ImVec2 min(std::round(at.x - text.x * 0.5f - pad), std::round(at.y - text.y - pad));
    const ImVec2 max(std::round(at.x + text.x * 0.5f + pad), std::round(at.y + pad * 0.4f));
    const float luma = glm::dot(Vec3(label.color), Vec3(0.3f, 0.59f, 0.11f));
    if (label.marked) {
        // The human's own: the team colour itself on a plate of the opposite lightness, edged in
        // white, so a dark or an olive team reads as well as a light one.
        const bool dark = luma < 0.45f;
        dl.AddRectFilled(min, max, to_imgui(dark ? Color(0.96f, 0.96f, 0.94f, 0.95f) : Color(0.06f, 0.06f, 0.08f, 0.9f)), size * 0.35f);
        dl.AddRect(min, max, to_imgui(dark ? Color(0.f, 0.f, 0.f, 0.9f) : Color(1.f)), size * 0.35f, 0, std::max(1.5f, scale * 2.f));
        const Color ink(glm::mix(Vec3(label.color), dark ? Vec3(0.f) : Vec3(1.f), dark ? 0.15f : 0.1f), 1.f);
        add_text(dl, font, size, ImVec2(min.x + pad, min.y + pad * 0.7f), to_imgui(ink), label.text.c_str());
    } else {
        dl.AddRectFilled(min, max, to_imgui({0.f, 0.f, 0.f, 0.5f}), size * 0.35f);
        // Dark team colours are lifted more, so every name reads on the dark backing.
        const Color bright(glm::mix(Vec3(label.color), Vec3(1.f), luma < 0.35f ? 0.55f : 0.3f), 1.f);
        add_text(dl, font, size, ImVec2(min.x + pad, min.y + pad * 0.7f), to_imgui(bright), label.text.c_str());
        return;
    }
    const Color bright(1.f);
    // The human's runner: an arrow pointing down at it, over the name.
    const float h = size * 0.8f;
    const ImVec2 tip(at.x, min.y - size * 0.2f), left(at.x - h * 0.6f, tip.y - h), right(at.x + h * 0.6f, tip.y - h);
    dl.AddTriangleFilled(left, right, tip, to_imgui(bright));
    dl.AddTriangle(left, right, tip, to_imgui({0.f, 0.f, 0.f, 0.8f}), std::max(1.f, scale * 1.5f));
}

// Where a world point is on the screen, in ImGui's pixels (y down); nullopt behind the eye.
std::optional<ImVec2> project(const glm::mat4& view_proj, Vec3 p, Vec2 screen) {
    const glm::vec4 clip = view_proj * glm::vec4(p, 1.f);
    if (clip.w <= 0.f) return std::nullopt;
    const Vec2 ndc = Vec2(clip) / clip.w;
    return ImVec2((ndc.x * 0.5f + 0.5f) * screen.x, (0.5f - ndc.y * 0.5f) * screen.y);
}

// A chevron ahead of a runner: a white arrow head edged in black, pointing the way it runs.
void draw_chevron(ImDrawList& dl, const Chevron& c, const glm::mat4& view_proj, Vec2 screen, float scale) {
    const auto at = project(view_proj, c.at, screen), ahead = project(view_proj, c.at + c.heading, screen);
    if (!at || !ahead) return;
    Vec2 dir(ahead->x - at->x, ahead->y - at->y);
    if (glm::length(dir) < 1e-3f) return;
    dir = glm::normalize(dir);
    const Vec2 side(-dir.y, dir.x);
    const float s = std::max(9.f, 14.f * scale);
    const Vec2 o(at->x, at->y);
    const auto pt = [](Vec2 v) { return ImVec2(v.x, v.y); };
    const ImVec2 tip = pt(o + dir * s), l = pt(o - dir * s * 0.4f + side * s), r = pt(o - dir * s * 0.4f - side * s),
                 notch = pt(o + dir * s * 0.05f);
    dl.AddTriangleFilled(tip, l, notch, to_imgui(c.color));
    dl.AddTriangleFilled(tip, notch, r, to_imgui(c.color));
    const ImVec2 outline[4] = {tip, l, notch, r};
    dl.AddPolyline(outline, 4, to_imgui({0.f, 0.f, 0.f, 0.85f}), ImDrawFlags_Closed, std::max(1.5f, 2.f * scale));
}

// Where a card sits: `at` is its centre, its lower-left or its lower-right corner.
enum class CardAt { Centre, LowerLeft, LowerRight };

// Lines on a dark rounded card, centred on it or from its left edge.
void draw_card(ImDrawList& dl, const FontAtlas& fonts, const std::string& text, float size, ImVec2 at, CardAt where,
               float alpha) {
    ImFont& font = *fonts.font(size);
    const std::vector<std::string_view> lines = split_lines(text);
    const float line_h = size * 1.2f, pad = size * 0.6f;
    float w = 0.f;
    for (std::string_view l : lines) w = std::max(w, font.CalcTextSizeA(size, FLT_MAX, 0.f, l.data(), l.data() + l.size()).x);
    const ImVec2 box(w + 2.f * pad, line_h * float(lines.size()) + 2.f * pad);
    const ImVec2 min = where == CardAt::Centre      ? ImVec2(at.x - box.x * 0.5f, at.y - box.y * 0.5f)
                       : where == CardAt::LowerLeft ? ImVec2(at.x, at.y - box.y)
                                                    : ImVec2(at.x - box.x, at.y - box.y);
    dl.AddRectFilled(min, ImVec2(min.x + box.x, min.y + box.y), to_imgui({0.f, 0.f, 0.f, 0.62f * alpha}), pad * 0.5f);
    float y = min.y + pad;
    for (std::string_view l : lines) {
        const float lw = font.CalcTextSizeA(size, FLT_MAX, 0.f, l.data(), l.data() + l.size()).x;
        const float x = where == CardAt::LowerLeft ? min.x + pad : min.x + (box.x - lw) * 0.5f;
        add_text(dl, font, size, ImVec2(x, y), to_imgui({1.f, 1.f, 1.f, alpha}), l.data(), l.data() + l.size());
        y += line_h;
    }
}

// A square picture centred in the widget; the one in use framed in white on a dark edge, with a
// green tick in its corner (unlike the focus ring, which runs outside the widget).
void draw_picture(ImDrawList& dl, const WidgetPicture& p, const ScreenRect& r, float scale, float screen_h, float fade) {
    const ImVec2 min = flip({r.min.x, r.max.y}, screen_h), max = flip({r.max.x, r.min.y}, screen_h);
    const float side = std::min(max.x - min.x, max.y - min.y) * 0.94f;
    const ImVec2 c((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
    const int shade = p.dimmed ? 165 : 255;
    dl.AddImage(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(p.texture)), ImVec2(c.x - side * 0.5f, c.y - side * 0.5f),
                ImVec2(c.x + side * 0.5f, c.y + side * 0.5f), ImVec2(0.f, 1.f), ImVec2(1.f, 0.f),
                IM_COL32(shade, shade, shade, int(255.f * fade)));
    if (!p.marked) return;
    const float line = std::max(2.f, 3.f * scale), inset = line * 0.5f + std::max(1.f, scale);
    const ImVec2 a(min.x + inset, min.y + inset), b(max.x - inset, max.y - inset);
    dl.AddRect(a, b, to_imgui({0.f, 0.f, 0.f, 0.8f * fade}), 0.f, 0, line + 2.f * std::max(1.f, scale));
    dl.AddRect(a, b, to_imgui({1.f, 1.f, 1.f, fade}), 0.f, 0, line);
    const float badge = std::max(9.f, 13.f * scale);
    const ImVec2 at(b.x - badge - line, a.y + badge + line);
    dl.AddCircleFilled(at, badge, to_imgui({0.12f, 0.6f, 0.25f, fade}));
    dl.AddCircle(at, badge, to_imgui({1.f, 1.f, 1.f, fade}), 0, std::max(1.5f, 2.f * scale));
    const ImVec2 tick[3] = {ImVec2(at.x - badge * 0.5f, at.y), ImVec2(at.x - badge * 0.12f, at.y + badge * 0.4f),
                            ImVec2(at.x + badge * 0.5f, at.y - badge * 0.4f)};
    dl.AddPolyline(tick, 3, to_imgui({1.f, 1.f, 1.f, fade}), ImDrawFlags_None, std::max(2.f, 3.f * scale));
}

}  // namespace

bool UiPainter::init(UiFont font) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;   // nothing of ImGui's own is saved
    io.LogFilename = nullptr;
    fonts_.init(std::move(font));
    if (!ImGui_ImplOpenGL3_Init(kGlslVersion) || !ImGui_ImplOpenGL3_CreateDeviceObjects()) {
        ImGui::DestroyContext();
        return false;
    }
    ready_ = true;
    return true;
}

void UiPainter::shutdown() {
    if (!ready_) return;
    fonts_.release();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    ready_ = false;
}

int UiPainter::draw(const World& world, Vec2 screen_px, float dt, const std::vector<Label>* labels,
                    const glm::mat4& view_proj, const Overlay& overlay,
                    const std::unordered_map<const Object*, float>* ui_alpha, const std::vector<Chevron>* chevrons,
                    const std::vector<Label>* warm, const std::unordered_map<const Object*, WidgetPicture>* pictures) {
    if (!ready_) return 0;
    clock_ += dt;
    std::vector<UiElement> elements = layout_ui(world, screen_px);
    std::erase_if(elements, [](const UiElement& e) { return e.object->scene() && e.object->scene()->awaiting_creation_steps(); });
    const float canvas = canvas_scale(screen_px);
    if (labels) {
        for (const Label& l : *labels) {
            fonts_.want(l.text);
            fonts_.want_size(pixel_size(kLabelPixels * l.scale, canvas));
        }
    }
    for (const UiElement& e : elements) {
        if (const Text* t = e.object->get<Text>(); t && !t->text.empty()) {
            fonts_.want(t->text);
            fonts_.want_size(pixel_size(t->font_size, e.scale));
        }
        if (const InputField* f = e.object->get<InputField>()) {
            fonts_.want(f->text);
            fonts_.want(f->placeholder);
            fonts_.want_size(pixel_size(f->font_size, e.scale));
        }
    }
    // The overlay is sized as the canvas sizes its widgets.
    // A landscape screen's banner sits in the lower right corner, smaller: the runner is in the
    // middle with its trail straight below it, and the board is at the top.
    const bool wide = screen_px.x > screen_px.y;
    const float banner_px = pixel_size(wide ? 24.f : 30.f, canvas), corner_px = std::max(12.f, pixel_size(18.f, canvas));
    // Their sizes are kept ready whether shown or not: the hint card comes with a match.
    fonts_.want_size(banner_px);
    fonts_.want_size(corner_px);
    fonts_.want(overlay.banner);
    fonts_.want(overlay.corner);
    fonts_.want(overlay.notice);
    // Hidden widgets (a result panel waiting for the match's end) and the words a moment may bring
    // get their glyphs and sizes now: a rebuild when they show would hold that frame up.
    for (const Object* o : world.all_objects())
        if (const Text* t = o->get<Text>(); t && !t->text.empty() && !o->active_in_hierarchy()) {
            fonts_.want(t->text);
            fonts_.want_size(pixel_size(t->font_size, canvas));
        }
    if (warm)
        for (const Label& l : *warm) {
            fonts_.want(l.text);
            fonts_.want_size(pixel_size(kLabelPixels * l.scale, canvas));
        }
    fonts_.rebuild_if_needed();

    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(screen_px.x, screen_px.y);
    io.DisplayFramebufferScale = ImVec2(1.f, 1.f);
    io.DeltaTime = dt > 0.f ? dt : 1.f / 60.f;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ImDrawList& dl = *ImGui::GetBackgroundDrawList();
    const float h = screen_px.y;
    const bool caret_on = std::fmod(clock_, 1.0) < 0.5;
    // Chevrons under the names: a name always reads.
    if (chevrons)
        for (const Chevron& c : *chevrons) draw_chevron(dl, c, view_proj, screen_px, canvas);
    if (labels)
        for (const Label& l : *labels) draw_label(dl, fonts_, l, view_proj, screen_px, canvas);
    // Over the arena, under every panel: an open menu or a result covers it.
    if (!overlay.banner.empty() && overlay.banner_alpha > 0.f)
        draw_card(dl, fonts_, overlay.banner, banner_px,
                  wide ? ImVec2(screen_px.x - 16.f * canvas, h - 16.f * canvas) : ImVec2(screen_px.x * 0.5f, h * 0.9f),
                  wide ? CardAt::LowerRight : CardAt::Centre,
                  std::min(overlay.banner_alpha, 1.f));
    for (const UiElement& e : elements) {
        const Object& o = *e.object;
        float fade = 1.f;
        if (ui_alpha && !ui_alpha->empty())
            for (const Object* up = &o; up; up = up->parent())
                if (auto it = ui_alpha->find(up); it != ui_alpha->end()) fade *= it->second;
        if (fade <= 0.f) continue;
        if (const Image* image = o.get<Image>()) {
            Color c = image->color;
            if (const Button* b = o.get<Button>()) c *= b->tint();
            c.a *= fade;
            if (c.a > 0.f) dl.AddRectFilled(flip({e.rect.min.x, e.rect.max.y}, h), flip({e.rect.max.x, e.rect.min.y}, h), to_imgui(c));
        }
        if (pictures && !pictures->empty())
            if (const auto it = pictures->find(&o); it != pictures->end()) draw_picture(dl, it->second, e.rect, e.scale, h, fade);
        if (const Text* t = o.get<Text>(); t && !t->text.empty()) draw_text(dl, fonts_, *t, e.rect, e.scale, h, fade);
        if (const InputField* f = o.get<InputField>()) draw_field(dl, fonts_, *f, e.rect, e.scale, h, caret_on);
    }
    if (overlay.focus) {
        // A dark edge under a light one: it shows on light and dark buttons alike.
        const float pad = std::max(3.f, 4.f * canvas);
        const ImVec2 a = flip({overlay.focus->min.x - pad, overlay.focus->max.y + pad}, h);
        const ImVec2 b = flip({overlay.focus->max.x + pad, overlay.focus->min.y - pad}, h);
        dl.AddRect(a, b, IM_COL32(0, 0, 0, 200), pad, 0, std::max(5.f, 6.f * canvas));
        dl.AddRect(a, b, IM_COL32(255, 255, 255, 255), pad, 0, std::max(2.f, 3.f * canvas));
    }
    if (!overlay.corner.empty())
        draw_card(dl, fonts_, overlay.corner, corner_px, ImVec2(8.f, h - 8.f), CardAt::LowerLeft, 1.f);
    if (!overlay.notice.empty())
        draw_card(dl, fonts_, overlay.notice, corner_px, ImVec2(screen_px.x * 0.5f, 8.f + 1.2f * corner_px), CardAt::Centre, 1.f);
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    ImGui_ImplOpenGL3_RenderDrawData(data);
    int calls = 0;
    for (int i = 0; i < data->CmdListsCount; ++i) calls += data->CmdLists[i]->CmdBuffer.Size;
    return calls;
}

}  // namespace engine::gfx
