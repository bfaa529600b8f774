#pragma once
// Draws the world's meshes from its first active camera with one directional light (OpenGL 3.3
// core). Renderers are batched per (mesh, main colour) into one instanced draw each, so thousands
// of trail segments cost a handful of draw calls; see-through colours are drawn last, blended.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/result.h"
#include "engine/gfx/decor.h"

namespace engine {
class World;
}

namespace engine::gfx {

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    Status init();                     // compiles shaders, uploads meshes; needs a current context
    // Clears the viewport to the camera's colour and draws, with the decor when given. Returns the
    // draw calls issued.
    int draw(const World& world, Vec2 viewport_px, const Decor* decor = nullptr);
    // Draws bare pieces from `view` under the default light into the bound framebuffer's
    // `viewport_px`, cleared to `clear` first (a thumbnail's picture).
    void draw_pieces(const std::vector<Piece>& pieces, const View& view, float fov_degrees, Vec2 viewport_px, Color clear);
    int instances_drawn() const;       // renderers drawn by the last draw()
    const glm::mat4& view_proj() const;   // of the last draw, for labels over world points

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace engine::gfx
