/*
 * Creates an object under the parent, places it with a local position and scale, then adds a
 * renderer whose mesh kind and material colour come from the caller.
 */
#include "content/mesh_part.h"

#include "engine/core/world.h"

namespace content {

engine::Object& mesh_part(engine::World& w, engine::Object* parent, const std::string& name, engine::MeshKind kind,
                          engine::Vec3 position, engine::Vec3 scale, engine::Color color) {
    engine::Object& o = w.create_object(name, parent);
    o.transform().set_local_position(position);
    o.transform().set_local_scale(scale);
    auto& r = o.add<engine::MeshRenderer>();
    r.mesh = kind;
    r.material().color = color;
    return o;
}

}  // namespace content
