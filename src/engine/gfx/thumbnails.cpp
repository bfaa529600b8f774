/*
 * Turns small piece models into square textures, one per id, and hands out the stored texture on
 * later requests. The camera is fitted by boxing the model's pieces and backing the eye off until
 * that box fills the picture. All pictures share one framebuffer and depth buffer, created on
 * first use, while each keeps its own colour texture. The GL objects live until release(), which
 * needs the context still current; the destructor only logs if any remain.
 */
#include "engine/gfx/thumbnails.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/gfx/gl.h"
#include "engine/gfx/scene_renderer.h"

namespace engine::gfx {

namespace {

constexpr Color kClear{0.f, 0.f, 0.f, 0.f};   // see-through round the model: the button shows
constexpr float kYawDegrees = 25.f;
constexpr float kPitchDegrees = 12.f;
constexpr float kMargin = 1.12f;

// Half the extent of a mesh kind about its origin, in its own axes.
Vec3 half_extent(MeshKind mesh) {
    // Unscaled sizes: a capsule or cylinder is 1 wide and 2 tall, a plane 10 by 10 and flat, the
    // rest fit a unit cube.
    switch (mesh) {
    case MeshKind::Capsule:
    case MeshKind::Cylinder: return {0.5f, 1.f, 0.5f};
    case MeshKind::Plane: return {5.f, 0.f, 5.f};
    case MeshKind::Cube:
    case MeshKind::Sphere:
    case MeshKind::Cone: break;
    }
    return Vec3(0.5f);
}

}  // namespace

View thumbnail_view(const std::vector<Piece>& model, float fov_degrees) {
    // Starts inside out, so the first corner replaces both bounds.
    Vec3 lo(1e9f), hi(-1e9f);
    for (const Piece& p : model)
        for (float sx : {-1.f, 1.f})
            for (float sy : {-1.f, 1.f})
                for (float sz : {-1.f, 1.f}) {
                    const Vec3 corner = p.position + p.rotation * (p.scale * half_extent(p.mesh) * Vec3(sx, sy, sz));
                    lo = glm::min(lo, corner);
                    hi = glm::max(hi, corner);
                }
    // Without pieces the box would stay inside out and give a huge reach; a point falls back to
    // the 1e-3 floor instead.
    if (model.empty()) lo = hi = Vec3(0.f);
    const Vec3 centre = (lo + hi) * 0.5f;
    const float yaw = glm::radians(kYawDegrees), pitch = glm::radians(kPitchDegrees);
    // Unit length, about (0.41, 0.21, 0.89), so multiplying by distance puts the eye exactly that
    // far away.
    const Vec3 toward_eye(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch));
    // Far enough that the model's height, or its width seen from any side, fills the picture.
    const float reach = std::max(0.5f * std::max(hi.y - lo.y, std::hypot(hi.x - lo.x, hi.z - lo.z)), 1e-3f);
    // A unit cube at the origin has reach 0.71 (half its 1.41 diagonal); at 30 degrees that gives
    // 0.71 * 1.12 / 0.268, about 2.96.
    const float distance = reach * kMargin / std::tan(glm::radians(fov_degrees) * 0.5f);
    return View{centre + toward_eye * distance, centre, kUp};
}

Thumbnails::~Thumbnails() {
    if (!textures_.empty() || framebuffer_) log_line("thumbnails left without their GL context");
}

unsigned Thumbnails::texture(SceneRenderer& renderer, const Thumbnail& t) {
    // Only the id is compared: a changed model under a known id still gets its old picture.
    if (const auto it = textures_.find(t.id); it != textures_.end()) return it->second;
    // One refusal ends all further attempts, so the message is logged once; pictures already made
    // are still returned above.
    if (failed_) return 0;
    if (!framebuffer_) {
        glGenFramebuffers(1, &framebuffer_);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kPixels, kPixels);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kPixels, kPixels, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // The buttons stay as they are, without pictures.
        log_line("cannot render thumbnails: the driver refuses the picture's framebuffer");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &tex);
        failed_ = true;
        return 0;
    }
    renderer.draw_pieces(t.model, thumbnail_view(t.model, kFov), kFov, Vec2(float(kPixels)), kClear);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Fills the smaller levels the minifying filter needs, from the texture bound before drawing,
    // so draw_pieces must leave that binding in place.
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    textures_.emplace(t.id, tex);
    ++rendered_;
    return tex;
}

void Thumbnails::release() {
    for (auto& [id, tex] : textures_) glDeleteTextures(1, &tex);
    textures_.clear();
    if (framebuffer_) {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteRenderbuffers(1, &depth_);
        // Zeroed names let texture() build them afresh and make a second release() harmless.
        framebuffer_ = depth_ = 0;
    }
}

}  // namespace engine::gfx
