#pragma once
// Pictures of small models for widgets (the store's skin buttons): each id is rendered once into
// a square texture, mipmapped so it shrinks cleanly into any button, and kept while the window
// lives. Needs a current GL context.
#include <unordered_map>
#include <vector>

#include "engine/gfx/decor.h"

namespace engine::gfx {

class SceneRenderer;

// Where to look from so that `model` fills a square picture seen through `fov_degrees`: from the
// front (+z), a little above and turned, so a face and a hat both read.
View thumbnail_view(const std::vector<Piece>& model, float fov_degrees);

class Thumbnails {
public:
    static constexpr int kPixels = 256;
    static constexpr float kFov = 30.f;

    Thumbnails() = default;
    ~Thumbnails();                     // release() must have run while the context was current
    Thumbnails(const Thumbnails&) = delete;
    Thumbnails& operator=(const Thumbnails&) = delete;

    // The texture picturing `t`, rendered the first time its id is asked for (the bound
    // framebuffer is the window's again afterwards); 0 when the driver cannot render to one.
    unsigned texture(SceneRenderer& renderer, const Thumbnail& t);
    void release();
    int rendered() const { return rendered_; }   // pictures made so far

private:
    unsigned framebuffer_ = 0, depth_ = 0;
    std::unordered_map<int, unsigned> textures_;
    int rendered_ = 0;
    bool failed_ = false;
};

}  // namespace engine::gfx
