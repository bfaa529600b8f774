/*
 * Draws a world's visible meshes with instancing, together with the extra pieces and ground spots
 * of a Decor. Each frame walks the object tree, composes world placements, drops what the frustum
 * cannot see and gathers the rest into groups of equal mesh, surface and colour. The groups are
 * sorted, their matrices packed end to end into one instance buffer, and each group is drawn with
 * one call: opaque ones, then spots, then see-through ones. A second path draws a plain list of
 * pieces without a world, one call each, through the same programs and buffers. All GL objects
 * live in State and are made by init(), which has to succeed before anything is drawn.
 */
#include "engine/gfx/scene_renderer.h"


#include <algorithm>
#include <array>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/core/frustum.h"
#include "engine/core/object.h"
#include "engine/core/renderer.h"
#include "engine/core/world.h"
#include "engine/gfx/gl_program.h"
#include "engine/gfx/meshes.h"

namespace engine::gfx {

namespace {

// Sizes the mesh arrays, and init() builds the kinds 0 to 5 by casting the index, so a new
// MeshKind needs this raised with it.
constexpr int kMeshKinds = 6;

// The mesh shaders are compiled once per surface (SURFACE is defined in front of them), so plain
// meshes, nearly every instance, pay nothing for the floor and wall patterns. FLAT marks a mesh of
// flat faces (cubes, planes): its normal is the same over each triangle, so the light is worked out
// once a vertex instead of once a pixel, for the same colours; only a pattern is left per pixel.
const char* const kVertexShader = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in mat4 i_model;
uniform mat4 u_view_proj;
#if FLAT
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform float u_ambient;
uniform vec4 u_color;
flat out vec3 v_light;   // a plain mesh's lit colour, else the light a pattern is multiplied by
#if SURFACE == 2
flat out float v_top;
#endif
#else
out vec3 v_normal;
#endif
#if SURFACE == 1 || SURFACE == 2
out vec3 v_world;
#endif
void main() {
    mat3 m = mat3(i_model);
    // Inverse transpose of rotation * scale, without an inverse per vertex.
    vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vec3 normal = m * (a_normal / max(s2, vec3(1e-10)));
#if FLAT
    vec3 n = normalize(normal);
    float lambert = max(dot(n, -u_light_dir), 0.0);
    v_light = u_ambient + (1.0 - u_ambient) * lambert * u_light_color;
#if SURFACE == 0
    v_light = u_color.rgb * v_light;
#endif
#if SURFACE == 2
    v_top = abs(n.y) > 0.5 ? 1.0 : 0.0;
#endif
#else
    v_normal = normal;
#endif
    vec4 world = i_model * vec4(a_position, 1.0);
#if SURFACE == 1 || SURFACE == 2
    v_world = world.xyz;
#endif
    gl_Position = u_view_proj * world;
}
)";

// The branches on FLAT and SURFACE must mirror the vertex shader's, or the two stages' variables
// no longer match. Floor seams fall on even world coordinates: at x = 2 the cell is 1.0, its
// fraction 0 and the edge 0.5, a full seam, while at x = 1 the edge is 0. A seam starts to darken
// 0.08 units from its line and is full at 0.02.
const char* const kFragmentShader = R"(
uniform vec4 u_color;
out vec4 frag_color;
#if FLAT && SURFACE == 0
flat in vec3 v_light;
void main() { frag_color = vec4(v_light, u_color.a); }
#else
#if FLAT
flat in vec3 v_light;
#if SURFACE == 2
flat in float v_top;
#endif
#else
in vec3 v_normal;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform float u_ambient;
#endif
#if SURFACE != 0
in vec3 v_world;
#endif
void main() {
#if FLAT
    vec3 light = v_light;
#if SURFACE == 2
    bool top = v_top > 0.5;
#endif
#else
    vec3 n = normalize(v_normal);
    float lambert = max(dot(n, -u_light_dir), 0.0);
    vec3 light = u_ambient + (1.0 - u_ambient) * lambert * u_light_color;
#if SURFACE == 2
    bool top = abs(n.y) > 0.5;
#endif
#endif
    vec3 base = u_color.rgb;
#if SURFACE == 1
    // Tiles of 2 units with a faint checker and darker seams, so motion over the floor reads.
    vec2 cell = v_world.xz * 0.5;
    vec2 edge = abs(fract(cell) - 0.5);
    float seam = smoothstep(0.46, 0.49, max(edge.x, edge.y));
    float checker = mod(floor(cell.x) + floor(cell.y), 2.0);
    base *= (0.96 + 0.06 * checker) * (1.0 - 0.22 * seam);
#elif SURFACE == 2
    // Light tops over diagonal bands on the sides: a wall never reads as floor.
    float band = step(0.5, fract((v_world.x + v_world.z + v_world.y) * 0.35));
    base = top ? mix(base, vec3(1.0), 0.45) : base * (0.55 + 0.25 * band);
#endif
    frag_color = vec4(base * light, u_color.a);
}
#endif
)";

// Soft round discs on the ground, one quad each: alpha falls off towards the rim (and towards the
// hole of a ring).
const char* const kSpotVertexShader = R"(
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 i_place;   // centre x, y, z and radius
layout(location = 2) in vec4 i_color;
layout(location = 3) in float i_inner;
uniform mat4 u_view_proj;
out vec2 v_local;
out vec4 v_color;
out float v_inner;
void main() {
    v_local = a_corner;
    v_color = i_color;
    v_inner = i_inner;
    vec3 p = i_place.xyz + vec3(a_corner.x, 0.0, a_corner.y) * i_place.w;
    gl_Position = u_view_proj * vec4(p, 1.0);
}
)";

// Alpha is whole up to 0.55 of the radius and gone at the rim, so the corners of the quad, where r
// exceeds 1, are discarded. With an inner of 0.6 the ring fades in between r = 0.45 and 0.6.
const char* const kSpotFragmentShader = R"(
in vec2 v_local;
in vec4 v_color;
in float v_inner;
out vec4 frag_color;
void main() {
    float r = length(v_local);
    float outer = 1.0 - smoothstep(0.55, 1.0, r);
    float hole = v_inner > 0.0 ? smoothstep(v_inner - 0.15, v_inner, r) : 1.0;
    float a = v_color.a * outer * hole;
    if (a <= 0.003) discard;
    frag_color = vec4(v_color.rgb, a);
}
)";

// One spot as the spot vertex shader reads it: place, color and inner feed attributes 1, 2 and 3,
// with the pointers set in draw_spots().
struct SpotInstance {
    glm::vec4 place;
    glm::vec4 color;
    float inner;
};

constexpr int kSurfaces = 3;   // Surface::Plain, Floor, Wall
constexpr int kPrograms = 2 * kSurfaces;   // each for smooth and for flat-faced meshes

// A kind belongs here only if its normal is constant over each triangle: a flat output takes one
// vertex's value for the whole triangle, so a curved mesh would show facets.
bool flat_faced(int mesh) { return mesh == int(MeshKind::Cube) || mesh == int(MeshKind::Plane); }
// Smooth programs fill slots 0 to 2 and flat ones 3 to 5: a sphere with surface 0 uses slot 0, a
// cube with surface 2 uses slot 5. init() fills the array by the same rule.
std::size_t program_index(int surface, int mesh) { return std::size_t(surface + (flat_faced(mesh) ? kSurfaces : 0)); }

// A location of -1 is also what GL returns for a uniform the program does not use, and GL ignores
// writes to it, so callers set them without checking.
struct MeshProgram {
    GLuint id = 0;
    GLint u_view_proj = -1, u_color = -1, u_light_dir = -1, u_light_color = -1, u_ambient = -1;
};

// Both stages get the same two defines in front of their source, which keeps the variables passed
// between them in agreement.
Result<GLuint> link_surface_program(int surface, bool flat) {
    const std::string head = "#define SURFACE " + std::to_string(surface) + "\n#define FLAT " + (flat ? "1" : "0") + "\n";
    return link_program((head + kVertexShader).c_str(), (head + kFragmentShader).c_str());
}

// What instances must share to go out in one draw call. Colours are compared exactly, so an object
// whose colour fades gets a new group at each step.
struct GroupKey {
    int mesh;
    int surface;
    std::array<float, 4> color;
    bool operator==(const GroupKey&) const = default;
};

// Program first, so a frame switches programs as seldom as it can.
auto draw_order(const GroupKey& k) {
    // The surface needs no place of its own: the mesh decides between smooth and flat, so program
    // and mesh together already fix it. Two different keys therefore differ somewhere in this
    // tuple.
    return std::tuple(program_index(k.surface, k.mesh), k.mesh, k.color);
}

struct GroupKeyHash {
    std::size_t operator()(const GroupKey& k) const {
        std::size_t h = std::size_t(k.mesh) * 3u + std::size_t(k.surface);
        for (float f : k.color) {
            uint32_t bits;
            // Copies the float's bits into an integer without breaking the aliasing rules. In the
            // next line the multiplication binds tighter than the xor.
            std::memcpy(&bits, &f, sizeof bits);
            h = h * 1000003u ^ bits;
        }
        return h;
    }
};

// The vertex array remembers its index buffer, so drawing binds only vao; ebo is kept to be
// deleted.
struct MeshBuffers {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei index_count = 0;
};

// World placement composed the way Transform does it: position, rotation and a lossy scale.
struct Placement {
    Vec3 position{0.f};
    Quat rotation = identity_rotation();
    Vec3 scale{1.f};

    // The parent's scale and rotation act on the child's offset: under a parent at x = 10 with
    // scale 2 and no rotation, a child at local x = 1 lands at 12. Scales multiply axis by axis,
    // so a turned child of an unevenly scaled parent is not sheared.
    Placement child(const Transform& t) const {
        return {position + rotation * (scale * t.local_position()), rotation * t.local_rotation(), scale * t.local_scale()};
    }
    // Scaling the rotation's columns is the same as translation * rotation * scale, without the
    // matrix products.
    glm::mat4 matrix() const {
        glm::mat4 m = glm::mat4_cast(rotation);
        m[0] *= scale.x;
        m[1] *= scale.y;
        m[2] *= scale.z;
        m[3] = glm::vec4(position, 1.f);
        return m;
    }
};

}  // namespace

// The GL objects and the buffers reused from frame to frame. Both capacities count elements, not
// bytes, and must follow each glBufferData on their buffer, since later uploads rely on them to
// fit.
struct SceneRenderer::State {
    std::array<MeshProgram, kPrograms> programs;   // by surface, then flat
    GLuint spot_program = 0, spot_vao = 0, spot_quad = 0, spot_vbo = 0;
    GLint u_spot_view_proj = -1;
    std::size_t spot_capacity = 0;
    std::vector<SpotInstance> spot_data;
    glm::mat4 view_proj{1.f};
    // Borrowed from the caller of draw() for that call; collect() looks up restyles through it.
    const Decor* decor = nullptr;
    std::array<MeshBuffers, kMeshKinds> meshes;
    std::array<float, kMeshKinds> mesh_radius{};   // of the sphere about the origin holding the mesh
    Frustum frustum{glm::mat4(1.f)};
    GLuint instance_vbo = 0;
    std::size_t instance_capacity = 0;
    struct Group {
        std::vector<glm::mat4> models;   // the instances in view
        bool used = false;               // some renderer had this key this frame, seen or not
    };
    std::unordered_map<GroupKey, Group, GroupKeyHash> groups;
    // The matrices in the order they are drawn, copied as they stand into instance_vbo.
    std::vector<glm::mat4> packed;
    int instances = 0;

    // What lies wholly outside the view is left out: its triangles would all be clipped away, so
    // the picture is the same and the driver never transforms them. Its key is still marked used,
    // so its group keeps its capacity while it is out of view.
    void add(MeshKind mesh, Surface surface, Color col, const Placement& at) {
        Group& g = groups[GroupKey{int(mesh), int(surface), {col.r, col.g, col.b, col.a}}];
        g.used = true;
        const Vec3 s = glm::abs(at.scale);
        // The largest axis scale keeps the sphere around the mesh however it is stretched: a unit
        // cube's radius of 0.866 at scale (1, 4, 1) becomes 3.46. Absolute values let mirrored
        // objects through the same test.
        const float radius = mesh_radius[std::size_t(mesh)] * std::max({s.x, s.y, s.z});
        if (frustum.may_see(at.position, radius * 1.001f + 1e-3f)) g.models.push_back(at.matrix());   // slack for rounding
    }

    // Adds the object's visible meshes, then goes down to its children. An inactive or destroyed
    // object takes its whole subtree out of the picture. The style is passed by value, so it
    // reaches descendants but not siblings.
    void collect(const Object& o, const Placement& parent, Restyle style) {
        if (!o.active_self() || o.destroyed()) return;
        Placement here = parent.child(o.transform());
        if (decor && !decor->restyle.empty())
            if (auto it = decor->restyle.find(&o); it != decor->restyle.end()) {
                // The offset is added along the world's axes after the placement is composed, and
                // the children move with it. The object's own entry then replaces the inherited
                // surface and flash as a whole; they are not blended.
                here.position += it->second.offset;
                style = it->second;
            }
        for (const auto& c : o.components()) {
            const auto* r = dynamic_cast<const MeshRenderer*>(c);
            if (!r || !r->visible) continue;
            Color col = r->draw_color();
            // Moves the colour towards white and leaves alpha alone: a channel of 0.2 with a flash
            // of 0.25 becomes 0.4. Keeping alpha keeps the mesh in its opaque or see-through pass.
            if (style.flash > 0.f) col = Color(glm::mix(Vec3(col), Vec3(1.f), style.flash), col.a);
            add(r->mesh, style.surface, col, here);
        }
        for (const Object* child : o.children()) collect(*child, here, style);
    }

    void draw_spots(const std::vector<Spot>& spots, GLuint resume_program);
    void warm_up();
};

// Makes no GL call, so the object may exist before there is a context; init() needs a current one.
SceneRenderer::SceneRenderer() : state_(std::make_unique<State>()) {}

SceneRenderer::~SceneRenderer() {
    // A zero here means init() never linked its first program, so there is nothing to delete and
    // GL is not touched. After an init() that failed later, the names still at zero are ignored by
    // GL's delete calls. Otherwise the context must still be current.
    if (!state_->programs[0].id) return;
    for (auto& m : state_->meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    glDeleteBuffers(1, &state_->instance_vbo);
    for (const MeshProgram& p : state_->programs) glDeleteProgram(p.id);
    glDeleteVertexArrays(1, &state_->spot_vao);
    glDeleteBuffers(1, &state_->spot_quad);
    glDeleteBuffers(1, &state_->spot_vbo);
    glDeleteProgram(state_->spot_program);
}

// Compiles the programs, uploads the meshes and warms the driver up. On a failed link it returns
// at once with the error, and what was made so far is left to the destructor.
Status SceneRenderer::init() {
    State& s = *state_;
    for (int i = 0; i < kPrograms; ++i) {
        MeshProgram& p = s.programs[std::size_t(i)];
        // Index 4, for example, is surface 1 with flat faces, the slot program_index() gives for a
        // cube or plane with that surface.
        const auto linked = link_surface_program(i % kSurfaces, i >= kSurfaces);
        if (!linked) return Status::fail(linked.error);
        p.id = *linked;
        p.u_view_proj = glGetUniformLocation(p.id, "u_view_proj");
        p.u_color = glGetUniformLocation(p.id, "u_color");
        p.u_light_dir = glGetUniformLocation(p.id, "u_light_dir");
        p.u_light_color = glGetUniformLocation(p.id, "u_light_color");
        p.u_ambient = glGetUniformLocation(p.id, "u_ambient");
    }
    const auto spot = link_program(kSpotVertexShader, kSpotFragmentShader);
    if (!spot) return Status::fail(spot.error);
    s.spot_program = *spot;
    s.u_spot_view_proj = glGetUniformLocation(s.spot_program, "u_view_proj");
    glGenVertexArrays(1, &s.spot_vao);
    glGenBuffers(1, &s.spot_quad);
    glGenBuffers(1, &s.spot_vbo);
    glBindVertexArray(s.spot_vao);
    // Two triangles covering the square from -1 to 1; the vertex shader scales it by the spot's
    // radius and lays it in x-z.
    const float corners[] = {-1.f, -1.f, 1.f, -1.f, 1.f, 1.f, -1.f, -1.f, 1.f, 1.f, -1.f, 1.f};
    glBindBuffer(GL_ARRAY_BUFFER, s.spot_quad);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    // Attributes 1 to 3 advance once per instance, not per vertex. Only that is recorded here;
    // draw_spots() sets their pointers.
    for (GLuint a = 1; a <= 3; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glGenBuffers(1, &s.instance_vbo);
    for (int k = 0; k < kMeshKinds; ++k) {
        const MeshData data = make_mesh(MeshKind(k));
        MeshBuffers& m = s.meshes[std::size_t(k)];
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ebo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        // This binding is stored in the vertex array bound above, so it has to happen while m.vao
        // is current.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)), data.indices.data(), GL_STATIC_DRAW);
        m.index_count = GLsizei(data.indices.size());
        // The farthest vertex from the origin gives the culling radius that add() scales.
        for (const MeshVertex& v : data.vertices)
            s.mesh_radius[std::size_t(k)] = std::max(s.mesh_radius[std::size_t(k)], glm::length(v.position));
        glBindBuffer(GL_ARRAY_BUFFER, s.instance_vbo);
        // A mat4 attribute takes four locations, one per column, so i_model fills 2 to 5. The
        // pointers are left to each draw, because every group starts elsewhere in the buffer.
        for (int col = 0; col < 4; ++col) {
            glEnableVertexAttribArray(GLuint(2 + col));
            glVertexAttribDivisor(GLuint(2 + col), 1);
        }
    }
    glBindVertexArray(0);
    // Comes last because it draws with every program, the sphere, the cube and both instance
    // buffers.
    s.warm_up();
    return Status::ok();
}

// A software driver compiles each program for each blend and depth state the first time it draws
// with them, tens of milliseconds: that happens here, on a corner of the back buffer, cleared
// again, and not in the frame a match's arena first shows.
void SceneRenderer::State::warm_up() {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glViewport(0, 0, 4, 4);
    const glm::mat4 identity(1.f);
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
    // Allocates room for at least 64 matrices, so small scenes need no reallocation at their first
    // draw.
    instance_capacity = std::max<std::size_t>(instance_capacity, 64);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instance_capacity * sizeof(glm::mat4)), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof identity, glm::value_ptr(identity));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);
    // Goes through the opaque states and then the blended ones, set as draw() sets them.
    for (const bool blended : {false, true}) {
        if (blended) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        } else {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
        glEnable(GL_CULL_FACE);
        for (int i = 0; i < kPrograms; ++i) {
            const MeshProgram& p = programs[std::size_t(i)];
            glUseProgram(p.id);
            glUniformMatrix4fv(p.u_view_proj, 1, GL_FALSE, glm::value_ptr(identity));
            glUniform4f(p.u_color, 1.f, 1.f, 1.f, blended ? 0.5f : 1.f);
            // Pairs smooth programs with the sphere and flat ones with the cube, as
            // program_index() would.
            const MeshBuffers& m = meshes[std::size_t(i >= kSurfaces ? int(MeshKind::Cube) : int(MeshKind::Sphere))];
            glBindVertexArray(m.vao);
            glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
            for (int col = 0; col < 4; ++col)
                glVertexAttribPointer(GLuint(2 + col), 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                                      reinterpret_cast<void*>(std::size_t(col) * sizeof(glm::vec4)));
            glDrawElementsInstanced(GL_TRIANGLES, m.index_count, GL_UNSIGNED_INT, nullptr, 1);
        }
        if (blended) {
            // draw_spots() takes its matrix from this member, not from an argument.
            view_proj = identity;
            draw_spots({Spot{Vec3(0.f), 0.5f, Color(1.f, 1.f, 1.f, 0.5f), 0.f}}, programs[0].id);
        }
    }
    glBindVertexArray(0);
    // The depth mask must be on again before the clear below, which would otherwise leave the
    // depth buffer as it was.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // Waits until the driver has carried out the draws, so their cost is paid here and not in a
    // later frame.
    glFinish();
}

// Draws the pieces in list order with the plain surface and a default Light, with no culling or
// grouping. It leaves view_proj() and instances_drawn() as the last draw() set them.
void SceneRenderer::draw_pieces(const std::vector<Piece>& pieces, const View& view, float fov_degrees, Vec2 viewport_px,
                                Color clear) {
    State& s = *state_;
    glViewport(0, 0, GLsizei(viewport_px.x), GLsizei(viewport_px.y));
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The clear has already happened, so an empty list still shows the background. The size test
    // keeps a zero height out of the aspect ratio.
    if (pieces.empty() || viewport_px.x <= 0.f || viewport_px.y <= 0.f) return;
    const glm::mat4 view_proj = glm::perspectiveLH_NO(glm::radians(fov_degrees), viewport_px.x / viewport_px.y, 0.05f, 100.f) *
                                glm::lookAtLH(view.eye, view.target, view.up);
    s.packed.clear();
    for (const Piece& p : pieces) s.packed.push_back(Placement{p.position, p.rotation, p.scale}.matrix());
    glBindBuffer(GL_ARRAY_BUFFER, s.instance_vbo);
    if (s.packed.size() > s.instance_capacity) {
        // Doubling leaves room to grow: 100 pieces in a buffer for 64 make it 200, and it is not
        // allocated again until that is passed.
        s.instance_capacity = s.packed.size() * 2;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(s.instance_capacity * sizeof(glm::mat4)), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(s.packed.size() * sizeof(glm::mat4)), s.packed.data());
    const Light light;
    const Vec3 light_dir = glm::normalize(light.direction);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        const int mesh = int(p.mesh);
        const MeshProgram& program = s.programs[program_index(int(Surface::Plain), mesh)];
        glUseProgram(program.id);
        glUniformMatrix4fv(program.u_view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
        glUniform3fv(program.u_light_dir, 1, glm::value_ptr(light_dir));
        glUniform3f(program.u_light_color, light.color.r, light.color.g, light.color.b);
        glUniform1f(program.u_ambient, light.ambient);
        // Alpha is forced to 1, as blending is off on this path.
        glUniform4f(program.u_color, p.color.r, p.color.g, p.color.b, 1.f);
        const MeshBuffers& m = s.meshes[std::size_t(mesh)];
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, s.instance_vbo);
        // The matrices were packed in list order, so piece i starts at i * 64 bytes: column 1 of
        // piece 2 is read from 2 * 64 + 16 = 144.
        for (int col = 0; col < 4; ++col)
            glVertexAttribPointer(GLuint(2 + col), 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                                  reinterpret_cast<void*>(i * sizeof(glm::mat4) + std::size_t(col) * sizeof(glm::vec4)));
        glDrawElementsInstanced(GL_TRIANGLES, m.index_count, GL_UNSIGNED_INT, nullptr, 1);
    }
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
}

// Mesh instances sent by the last draw(), pieces of its Decor included; culled ones and spots are
// not counted.
int SceneRenderer::instances_drawn() const { return state_->instances; }
const glm::mat4& SceneRenderer::view_proj() const { return state_->view_proj; }

// Draws all spots in one instanced call, using the view_proj member, which must be set first. It
// returns with blending off, culling and depth writes on and resume_program in use, so a caller
// that tracks its current program stays right; the vertex array and array buffer are left changed.
void SceneRenderer::State::draw_spots(const std::vector<Spot>& spots, GLuint resume_program) {
    spot_data.clear();
    for (const Spot& sp : spots) spot_data.push_back({glm::vec4(sp.position, sp.radius), sp.color, sp.inner});
    glUseProgram(spot_program);
    glUniformMatrix4fv(u_spot_view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
    glBindVertexArray(spot_vao);
    glBindBuffer(GL_ARRAY_BUFFER, spot_vbo);
    if (spot_data.size() > spot_capacity) {
        spot_capacity = spot_data.size() * 2;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(spot_capacity * sizeof(SpotInstance)), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(spot_data.size() * sizeof(SpotInstance)), spot_data.data());
    const auto at = [](std::size_t offset) { return reinterpret_cast<void*>(offset); };
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(SpotInstance), at(offsetof(SpotInstance, place)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpotInstance), at(offsetof(SpotInstance, color)));
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(SpotInstance), at(offsetof(SpotInstance, inner)));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Spots are tested against the depth of the solid meshes but write none, so overlapping discs
    // blend and do not cut each other out.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(spot_data.size()));
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glUseProgram(resume_program);
}

// Renders one frame and returns the number of draw calls. Without a camera or with an empty
// viewport it only clears, and returns 0.
int SceneRenderer::draw(const World& world, Vec2 viewport_px, const Decor* decor) {
    State& s = *state_;
    s.decor = decor;
    const Camera* camera = active_camera(world);
    const Color clear = camera ? camera->clear_color : Color{0.f, 0.f, 0.f, 1.f};
    glViewport(0, 0, GLsizei(viewport_px.x), GLsizei(viewport_px.y));
    glClearColor(clear.r, clear.g, clear.b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    s.instances = 0;
    if (!camera || viewport_px.x <= 0.f || viewport_px.y <= 0.f) return 0;

    const Transform& ct = camera->object().transform();
    const Vec3 eye = ct.position();
    // A Decor's view replaces the camera's place and direction only; field of view and clip planes
    // still come from the camera.
    const glm::mat4 view = decor && decor->view ? glm::lookAtLH(decor->view->eye, decor->view->target, decor->view->up)
                                                : glm::lookAtLH(eye, eye + ct.forward(), ct.up());
    const glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(camera->fov_degrees), viewport_px.x / viewport_px.y,
                                                 camera->near_plane, camera->far_plane);
    const glm::mat4 view_proj = proj * view;
    s.view_proj = view_proj;
    // Must be set before anything is collected, since add() tests each mesh against it.
    s.frustum = Frustum(view_proj);

    // Keys unused for a whole frame go (colours that fade would pile up); the rest keep capacity.
    std::erase_if(s.groups, [](const auto& entry) { return !entry.second.used; });
    // Clearing keeps each vector's memory for this frame. The used flag starts at false, and add()
    // raises it again for keys that still occur.
    for (auto& [key, group] : s.groups) {
        group.models.clear();
        group.used = false;
    }
    const std::vector<const Object*> all = world.all_objects();
    for (const Object* o : all)
        if (!o->parent() && !(o->scene() && o->scene()->awaiting_creation_steps())) s.collect(*o, Placement{}, Restyle{});
    if (decor)
        for (const Piece& p : decor->pieces)
            s.add(p.mesh, Surface::Plain, p.color, Placement{p.position, p.rotation, p.scale});

    // Opaque groups first, then the see-through ones over them. Within each, the groups go in the
    // order of their keys, not the map's: where two groups' faces meet at one depth the later one
    // shows, and that must not depend on what the process drew before.
    std::vector<std::pair<const GroupKey*, const std::vector<glm::mat4>*>> order;
    s.packed.clear();
    for (int pass = 0; pass < 2; ++pass) {
        // Only this pass's part of the list is sorted; sorting the whole would mix see-through
        // groups in among the opaque ones.
        const std::size_t pass_start = order.size();
        for (const auto& [key, group] : s.groups)
            if (!group.models.empty() && (key.color[3] < 1.f) == (pass == 1)) order.emplace_back(&key, &group.models);
        std::sort(order.begin() + std::ptrdiff_t(pass_start), order.end(),
                  [](const auto& a, const auto& b) { return draw_order(*a.first) < draw_order(*b.first); });
    }
    // Follows the order list exactly, because the draw loop finds each group's matrices by
    // counting the instances before it.
    for (const auto& [key, list] : order) s.packed.insert(s.packed.end(), list->begin(), list->end());
    glBindBuffer(GL_ARRAY_BUFFER, s.instance_vbo);
    if (s.packed.size() > s.instance_capacity) {
        s.instance_capacity = s.packed.size() * 2;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(s.instance_capacity * sizeof(glm::mat4)), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(s.packed.size() * sizeof(glm::mat4)), s.packed.data());

    const Light* light = world.find_first<Light>();
    const Light fallback;
    const Light& l = light ? *light : fallback;
    const Vec3 light_dir = glm::normalize(l.direction);

    // Uniform values belong to a program, so each one needs the frame's camera and light even if
    // no group uses it.
    for (const MeshProgram& p : s.programs) {
        glUseProgram(p.id);
        glUniformMatrix4fv(p.u_view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
        glUniform3fv(p.u_light_dir, 1, glm::value_ptr(light_dir));
        glUniform3f(p.u_light_color, l.color.r, l.color.g, l.color.b);
        glUniform1f(p.u_ambient, l.ambient);
    }
    const MeshProgram* program = &s.programs[0];
    glUseProgram(program->id);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);   // outward triangles of a left-handed world reach the screen clockwise
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);

    int calls = 0;
    std::size_t first = 0;
    bool blending = false;
    for (const auto& [key, list] : order) {
        // Opaque groups come first in the list, so the first alpha below 1 marks the change and
        // the state is switched once. Blending is enabled after the spots, as draw_spots() turns
        // it off on its way out.
        if (key->color[3] < 1.f && !blending) {
            // Ground spots lie between the solid meshes and the see-through ones.
            if (decor && !decor->spots.empty()) {
                s.draw_spots(decor->spots, program->id);
                ++calls;
            }
            blending = true;
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        const MeshBuffers& m = s.meshes[std::size_t(key->mesh)];
        glBindVertexArray(m.vao);
        // The instance columns come from the instance buffer: the spots' draw binds its own, and
        // see-through meshes drawn after it read their placements from whatever buffer is bound.
        glBindBuffer(GL_ARRAY_BUFFER, s.instance_vbo);
        // This draw call has no argument for a first instance, so the pointers are moved instead:
        // after groups of 5 and 3 instances, the third starts at matrix 8, byte 512.
        for (int col = 0; col < 4; ++col)
            glVertexAttribPointer(GLuint(2 + col), 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                                  reinterpret_cast<void*>(first * sizeof(glm::mat4) + std::size_t(col) * sizeof(glm::vec4)));
        const std::size_t which = program_index(key->surface, key->mesh);
        if (program != &s.programs[which]) {
            program = &s.programs[which];
            glUseProgram(program->id);
        }
        glUniform4f(program->u_color, key->color[0], key->color[1], key->color[2], key->color[3]);
        glDrawElementsInstanced(GL_TRIANGLES, m.index_count, GL_UNSIGNED_INT, nullptr, GLsizei(list->size()));
        first += list->size();
        s.instances += int(list->size());
        ++calls;
    }
    // With no see-through group in view the loop never reached the spots, so they are drawn here,
    // over the finished opaque meshes.
    if (!blending && decor && !decor->spots.empty()) {
        s.draw_spots(decor->spots, program->id);
        ++calls;
    }
    glBindVertexArray(0);
    // Depth writes must be back on for the next frame's glClear to reset the depth buffer.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    return calls;
}

}  // namespace engine::gfx
