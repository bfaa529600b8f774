/*
 * Turns a world into JSON in two independent parts: dump_world() walks scenes, objects and
 * components, while dump_statics() calls the readers that register_static() stored in that world.
 * Objects form a flat list, and links between them are written as serial numbers that match
 * another entry's id.
 */
#include "engine/core/dump.h"

#include <map>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

nlohmann::json dump_color(const Color& c) { return {c.r, c.g, c.b, c.a}; }
nlohmann::json dump_vec(const Vec3& v) { return {v.x, v.y, v.z}; }

nlohmann::json dump_ref(ObjectRef ref) {
    const Object* o = ref.get();
    return o ? nlohmann::json(o->serial()) : nlohmann::json(nullptr);
}

// A component has no entry id of its own in the dump, so the reference points at its object.
nlohmann::json dump_ref(ComponentId id) {
    const Component* c = id.get();
    return c ? nlohmann::json(c->object().serial()) : nlohmann::json(nullptr);
}

nlohmann::json dump_world(const World& world) {
    nlohmann::json out;
    out["frame"] = world.time().frame;
    out["time"] = world.time().time;
    nlohmann::json scenes = nlohmann::json::array();
    for (const auto& s : world.loaded_scenes()) scenes.push_back(s->name());
    out["scenes"] = scenes;
    nlohmann::json objects = nlohmann::json::array();
    for (const Object* o : world.all_objects()) {
        nlohmann::json j;
        j["id"] = o->serial();
        j["name"] = o->name;
        j["tag"] = o->tag.str();
        j["active"] = o->active_self();
        j["active_in_hierarchy"] = o->active_in_hierarchy();
        j["scene"] = o->scene() ? nlohmann::json(o->scene()->name()) : nlohmann::json(nullptr);
        j["parent"] = o->parent() ? nlohmann::json(o->parent()->serial()) : nlohmann::json(nullptr);
        j["position"] = dump_vec(o->transform().position());
        j["scale"] = dump_vec(o->transform().lossy_scale());
        nlohmann::json components = nlohmann::json::object();
        for (const auto& c : o->components()) {
            // Starts as an empty object, so a component that keeps the default dump_fields() shows
            // as {} and not as null.
            nlohmann::json fields = nlohmann::json::object();
            c->dump_fields(fields);
            // Two components of one class on an object: the later ones get a suffix.
            std::string key = c->type_name();
            // Three components of class X become X, X#2 and X#3, in the order the object lists
            // them.
            for (int n = 2; components.contains(key); ++n) key = std::string(c->type_name()) + "#" + std::to_string(n);
            components[key] = fields;
        }
        j["components"] = components;
        objects.push_back(j);
    }
    out["objects"] = objects;
    return out;
}

}  // namespace engine

namespace engine {

namespace {
// One world's readers of the statics, a subsystem of that world.
struct StaticReaders {
    explicit StaticReaders(World&) {}
    std::map<std::string, std::function<nlohmann::json()>> readers;
};
}  // namespace

// Registering a name again replaces its reader. The function is called at every dump without a
// check, so it must not be empty, and whatever it captures must live as long as it can be called.
void register_static(World& world, const std::string& name, std::function<nlohmann::json()> read) {
    world.system<StaticReaders>().readers[name] = std::move(read);
}

nlohmann::json dump_statics(const World& world) {
    nlohmann::json out = nlohmann::json::object();
    // A world without registered readers gives {}, not null.
    if (const StaticReaders* statics = world.find_system<StaticReaders>())
        for (const auto& [name, read] : statics->readers) out[name] = read();
    return out;
}

}  // namespace engine
