#include "engine/gfx/scene_renderer.h"

#include <epoxy/gl.h>

#include <array>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/renderer.h"
#include "engine/core/world.h"
#include "engine/gfx/gl_program.h"
#include "engine/gfx/meshes.h"

namespace engine::gfx {

namespace {

constexpr int kMeshKinds = 6;

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in mat4 i_model;
uniform mat4 u_view_proj;
out vec3 v_normal;
void main() {
    mat3 m = mat3(i_model);
    // Inverse transpose of rotation * scale, without an inverse per vertex.
    vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    v_normal = m * (a_normal / max(s2, vec3(1e-10)));
    gl_Position = u_view_proj * (i_model * vec4(a_position, 1.0));
}
)";

const char* const kFragmentShader = R"(#version 330 core
in vec3 v_normal;
uniform vec4 u_color;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform float u_ambient;
out vec4 frag_color;
void main() {
    float lambert = max(dot(normalize(v_normal), -u_light_dir), 0.0);
    vec3 lit = u_color.rgb * (u_ambient + (1.0 - u_ambient) * lambert * u_light_color);
    frag_color = vec4(lit, u_color.a);
}
)";

struct GroupKey {
    int mesh;
    std::array<float, 4> color;
    bool operator==(const GroupKey&) const = default;
};

struct GroupKeyHash {
    std::size_t operator()(const GroupKey& k) const {
        std::size_t h = std::size_t(k.mesh);
        for (float f : k.color) {
            uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            h = h * 1000003u ^ bits;
        }
        return h;
    }
};

struct MeshBuffers {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei index_count = 0;
};

// World placement composed the way Transform does it: position, rotation and a lossy scale.
struct Placement {
    Vec3 position{0.f};
    Quat rotation = identity_rotation();
    Vec3 scale{1.f};

    Placement child(const Transform& t) const {
        return {position + rotation * (scale * t.local_position()), rotation * t.local_rotation(), scale * t.local_scale()};
    }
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

struct SceneRenderer::State {
    GLuint program = 0;
    GLint u_view_proj = -1, u_color = -1, u_light_dir = -1, u_light_color = -1, u_ambient = -1;
    std::array<MeshBuffers, kMeshKinds> meshes;
    GLuint instance_vbo = 0;
    std::size_t instance_capacity = 0;
    std::unordered_map<GroupKey, std::vector<glm::mat4>, GroupKeyHash> groups;
    std::vector<glm::mat4> packed;
    int instances = 0;

    void collect(const Object& o, const Placement& parent) {
        if (!o.active_self() || o.destroyed()) return;
        const Placement here = parent.child(o.transform());
        for (const auto& c : o.components()) {
            const auto* r = dynamic_cast<const MeshRenderer*>(c.get());
            if (!r || !r->visible) continue;
            const Color col = r->draw_color();
            groups[GroupKey{int(r->mesh), {col.r, col.g, col.b, col.a}}].push_back(here.matrix());
        }
        for (const Object* child : o.children()) collect(*child, here);
    }
};

SceneRenderer::SceneRenderer() : state_(std::make_unique<State>()) {}

SceneRenderer::~SceneRenderer() {
    if (!state_->program) return;
    for (auto& m : state_->meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    glDeleteBuffers(1, &state_->instance_vbo);
    glDeleteProgram(state_->program);
}

bool SceneRenderer::init(std::string& error) {
    State& s = *state_;
    s.program = link_program(kVertexShader, kFragmentShader, error);
    if (!s.program) return false;
    s.u_view_proj = glGetUniformLocation(s.program, "u_view_proj");
    s.u_color = glGetUniformLocation(s.program, "u_color");
    s.u_light_dir = glGetUniformLocation(s.program, "u_light_dir");
    s.u_light_color = glGetUniformLocation(s.program, "u_light_color");
    s.u_ambient = glGetUniformLocation(s.program, "u_ambient");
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
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)), data.indices.data(), GL_STATIC_DRAW);
        m.index_count = GLsizei(data.indices.size());
        glBindBuffer(GL_ARRAY_BUFFER, s.instance_vbo);
        for (int col = 0; col < 4; ++col) {
            glEnableVertexAttribArray(GLuint(2 + col));
            glVertexAttribDivisor(GLuint(2 + col), 1);
        }
    }
    glBindVertexArray(0);
    return true;
}

int SceneRenderer::instances_drawn() const { return state_->instances; }

int SceneRenderer::draw(const World& world, Vec2 viewport_px) {
    State& s = *state_;
    const Camera* camera = active_camera(world);
    const Color clear = camera ? camera->clear_color : Color{0.f, 0.f, 0.f, 1.f};
    glViewport(0, 0, GLsizei(viewport_px.x), GLsizei(viewport_px.y));
    glClearColor(clear.r, clear.g, clear.b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    s.instances = 0;
    if (!camera || viewport_px.x <= 0.f || viewport_px.y <= 0.f) return 0;

    // Keys unused for a whole frame go (colours that fade would pile up); the rest keep capacity.
    std::erase_if(s.groups, [](const auto& entry) { return entry.second.empty(); });
    for (auto& [key, list] : s.groups) list.clear();
    const std::vector<Object*> all = world.all_objects();
    for (const Object* o : all)
        if (!o->parent()) s.collect(*o, Placement{});

    // Opaque groups first, then the see-through ones over them.
    std::vector<std::pair<const GroupKey*, const std::vector<glm::mat4>*>> order;
    s.packed.clear();
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& [key, list] : s.groups)
            if (!list.empty() && (key.color[3] < 1.f) == (pass == 1)) order.emplace_back(&key, &list);
    for (const auto& [key, list] : order) s.packed.insert(s.packed.end(), list->begin(), list->end());
    glBindBuffer(GL_ARRAY_BUFFER, s.instance_vbo);
    if (s.packed.size() > s.instance_capacity) {
        s.instance_capacity = s.packed.size() * 2;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(s.instance_capacity * sizeof(glm::mat4)), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(s.packed.size() * sizeof(glm::mat4)), s.packed.data());

    const Transform& ct = camera->object().transform();
    const Vec3 eye = ct.position();
    const glm::mat4 view = glm::lookAtLH(eye, eye + ct.forward(), ct.up());
    const glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(camera->fov_degrees), viewport_px.x / viewport_px.y,
                                                 camera->near_plane, camera->far_plane);
    const glm::mat4 view_proj = proj * view;
    const Light* light = world.find_first<Light>();
    const Light fallback;
    const Light& l = light ? *light : fallback;
    const Vec3 light_dir = glm::normalize(l.direction);

    glUseProgram(s.program);
    glUniformMatrix4fv(s.u_view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
    glUniform3fv(s.u_light_dir, 1, glm::value_ptr(light_dir));
    glUniform3f(s.u_light_color, l.color.r, l.color.g, l.color.b);
    glUniform1f(s.u_ambient, l.ambient);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);   // outward triangles of a left-handed world reach the screen clockwise
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);

    int calls = 0;
    std::size_t first = 0;
    for (const auto& [key, list] : order) {
        if (key->color[3] < 1.f && glIsEnabled(GL_BLEND) == GL_FALSE) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        const MeshBuffers& m = s.meshes[std::size_t(key->mesh)];
        glBindVertexArray(m.vao);
        for (int col = 0; col < 4; ++col)
            glVertexAttribPointer(GLuint(2 + col), 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                                  reinterpret_cast<void*>(first * sizeof(glm::mat4) + std::size_t(col) * sizeof(glm::vec4)));
        glUniform4f(s.u_color, key->color[0], key->color[1], key->color[2], key->color[3]);
        glDrawElementsInstanced(GL_TRIANGLES, m.index_count, GL_UNSIGNED_INT, nullptr, GLsizei(list->size()));
        first += list->size();
        s.instances += int(list->size());
        ++calls;
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    return calls;
}

}  // namespace engine::gfx
