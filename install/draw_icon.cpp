// Draws the game's icon as PNGs: a dark arena tile with two runners, each dragging its trail of
// segments. Every size is drawn from the shapes themselves (4x4 samples a pixel), not scaled down
// from a big one, so the small sizes stay sharp.
//
//   draw_icon OUTPUT_FOLDER SIZE...    writes OUTPUT_FOLDER/SIZExSIZE/apps/trail-arena.png (the
//                                      layout of an icon theme such as hicolor)
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Rgba {
    float r, g, b, a;
};

struct Vec {
    float x, y;
};

Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
float length(Vec v) { return std::sqrt(v.x * v.x + v.y * v.y); }

Rgba over(Rgba top, Rgba below) {
    const float a = top.a + below.a * (1.f - top.a);
    if (a <= 0.f) return {0.f, 0.f, 0.f, 0.f};
    auto mix = [&](float t, float b) { return (t * top.a + b * below.a * (1.f - top.a)) / a; };
    return {mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b), a};
}

// Signed distances, negative inside; coordinates 0..1 across the icon, y down.
float rounded_box(Vec p, Vec centre, Vec half, float radius) {
    const Vec d{std::fabs(p.x - centre.x) - half.x + radius, std::fabs(p.y - centre.y) - half.y + radius};
    const Vec outside{std::max(d.x, 0.f), std::max(d.y, 0.f)};
    return length(outside) + std::min(std::max(d.x, d.y), 0.f) - radius;
}

float turned_square(Vec p, Vec centre, float half, float angle) {
    const Vec d = p - centre;
    const float c = std::cos(angle), s = std::sin(angle);
    const Vec local{d.x * c + d.y * s, -d.x * s + d.y * c};
    return rounded_box(local, {0.f, 0.f}, {half, half}, half * 0.25f);
}

struct Trail {
    Vec from, bend, to;   // a quadratic curve from the tail to the runner
    Rgba color;
};

Vec on_curve(const Trail& t, float u) {
    const float a = (1 - u) * (1 - u), b = 2 * (1 - u) * u, c = u * u;
    return {a * t.from.x + b * t.bend.x + c * t.to.x, a * t.from.y + b * t.bend.y + c * t.to.y};
}

const Trail kTrails[] = {
    {{0.18f, 0.80f}, {0.30f, 0.30f}, {0.70f, 0.34f}, {1.00f, 0.55f, 0.18f, 1.f}},
    {{0.84f, 0.84f}, {0.60f, 0.86f}, {0.46f, 0.64f}, {0.22f, 0.78f, 0.95f, 1.f}},
};
constexpr int kSegments = 7;

Rgba sample(Vec p) {
    Rgba out{0.f, 0.f, 0.f, 0.f};
    // The arena tile with a faint floor grid.
    if (rounded_box(p, {0.5f, 0.5f}, {0.44f, 0.44f}, 0.18f) < 0.f) {
        const float shade = 0.75f + 0.25f * (1.f - p.y);
        out = {0.10f * shade, 0.13f * shade, 0.27f * shade, 1.f};
        const float gx = std::fabs(std::fmod(p.x * 6.f, 1.f) - 0.5f), gy = std::fabs(std::fmod(p.y * 6.f, 1.f) - 0.5f);
        if (gx > 0.47f || gy > 0.47f) out = over({1.f, 1.f, 1.f, 0.07f}, out);
    }
    for (const Trail& t : kTrails) {
        // Older segments fade towards the tail.
        for (int i = 0; i < kSegments; ++i) {
            const float u = float(i) / float(kSegments);
            const Vec c = on_curve(t, u);
            const Vec ahead = on_curve(t, u + 0.01f) - c;
            if (turned_square(p, c, 0.045f, std::atan2(ahead.y, ahead.x)) < 0.f) {
                const float fade = 0.35f + 0.65f * u;
                out = over({t.color.r * fade, t.color.g * fade, t.color.b * fade, 1.f}, out);
            }
        }
        // The runner: a white ring around its team colour.
        const float d = length(p - t.to);
        if (d < 0.085f) out = over({0.97f, 0.97f, 0.97f, 1.f}, out);
        if (d < 0.060f) out = over(t.color, out);
    }
    return out;
}

std::vector<unsigned char> draw(int size) {
    constexpr int kSub = 4;
    std::vector<unsigned char> pixels(std::size_t(size) * std::size_t(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const Rgba c = sample({(float(x) + (float(sx) + 0.5f) / kSub) / float(size),
                                           (float(y) + (float(sy) + 0.5f) / kSub) / float(size)});
                    r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
                }
            unsigned char* px = &pixels[(std::size_t(y) * std::size_t(size) + std::size_t(x)) * 4];
            auto byte = [](float v) { return (unsigned char)std::lround(std::clamp(v, 0.f, 1.f) * 255.f); };
            px[0] = byte(a > 0 ? r / a : 0);
            px[1] = byte(a > 0 ? g / a : 0);
            px[2] = byte(a > 0 ? b / a : 0);
            px[3] = byte(a / (kSub * kSub));
        }
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: draw_icon OUTPUT_FOLDER SIZE...\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 8 || size > 1024) {
            std::fprintf(stderr, "draw_icon: a size of 8 to 1024 pixels, not \"%s\"\n", argv[i]);
            return 2;
        }
        const std::string s = std::to_string(size);
        const std::filesystem::path folder = out / (s + "x" + s) / "apps";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        const std::string file = (folder / "trail-arena.png").string();
        const std::vector<unsigned char> pixels = draw(size);
        if (ec || !stbi_write_png(file.c_str(), size, size, 4, pixels.data(), size * 4)) {
            std::fprintf(stderr, "draw_icon: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
