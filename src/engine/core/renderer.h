#pragma once
// What the renderer draws: meshes with materials, seen from a camera. Headless runs keep them as
// plain data, so the state dump and the tests see the same colours a player would.
#include <string>

#include "engine/core/component.h"
#include "engine/core/material.h"

namespace engine {

enum class MeshKind { Cube, Sphere, Cylinder, Capsule, Plane, Cone };

class MeshRenderer : public Component {
public:
    MeshKind mesh = MeshKind::Cube;
    MaterialRef shared_material;  // shared with every renderer that uses it
    bool visible = true;

    // The renderer's own material: copied from the shared one on first use, so writing to it
    // changes this renderer only.
    Material& material();
    Color main_color() const { return shared_material ? shared_material->color : Color{1.f, 1.f, 1.f, 1.f}; }
    // What is drawn: the main colour, times the "_TintColor" property where the material has one.
    Color draw_color() const;

    const char* type_name() const override { return "MeshRenderer"; }
    void dump_fields(nlohmann::json& out) const override;

private:
    bool own_material_ = false;
};

class Camera : public Component {
public:
    float fov_degrees = 60.f;   // vertical field of view
    float near_plane = 0.3f;
    float far_plane = 500.f;
    Color clear_color{0.08f, 0.09f, 0.12f, 1.f};
    int depth = 0;              // the active camera with the highest depth draws the scene

    const char* type_name() const override { return "Camera"; }
    void dump_fields(nlohmann::json& out) const override;
};

// A directional light; the renderer uses the first active one.
class Light : public Component {
public:
    Vec3 direction{-0.4f, -1.f, 0.3f};
    Color color{1.f, 1.f, 1.f, 1.f};
    float ambient = 0.35f;

    const char* type_name() const override { return "Light"; }
};

class World;
// The camera that draws the scene: the active one with the highest depth, the later made on ties.
const Camera* active_camera(const World& world);

}  // namespace engine
