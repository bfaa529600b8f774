#pragma once
// World: owns every object, component, routine and subsystem, and runs the frame. Its public face
// is objects, components, scenes, phases and subsystems; the indexes, the routine scheduler and
// the destroy queue are its own parts (engine/core/internal). A read-only world hands out only
// read-only objects and components.
//
// The frame, in order (step() runs 2 to 10; the phases are the slots subsystems fill):
//    1. input for this frame                   set by the driver before step()
//    2. pending creation steps
//    3. Phase::FixedStep, as many 0.02 s steps as the accumulated time holds (physics: overlap
//       events, enter then stay); after each, pending creation steps again
//    4. update() of every active component, in creation order
//    5. Phase::Navigation                      crowds move; objects follow their agents
//    6. Phase::UiDispatch                      the pointer becomes clicks and focus
//    7. routines due this frame resume, in the order they were started
//    8. timed destructions due, in request order, children first, on_destroy
//    9. Phase::SceneSwitch                     loads requested this frame take effect; their
//                                              scenes are not drawn before 2. of the next frame
//   10. Phase::FrameEnd                        input forgets this frame's edges
// Rendering (windowed only) follows, outside the world. Within a phase, steps run by the order
// they declared, then (equal orders) as they were added.
//
// Subsystems (physics, navigation, scenes, input, UI) are made on first use by the module that
// owns them (`system<T>()`), fill their phases in their constructor and die with the world, after
// its scenes. Each module offers its own short form (`scenes(world)`, `physics(world)`, ...), so
// core names none of them.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/handles.h"
#include "engine/core/kind_table.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/slot_map.h"
#include "engine/core/time.h"

namespace engine {

// The named slots of the frame, in the order they run (see above).
enum class Phase { FixedStep, Navigation, UiDispatch, SceneSwitch, FrameEnd };
inline constexpr int kPhaseCount = 5;
using PhaseStep = std::function<void(float dt)>;  // dt: the frame's, or the fixed step's
// A step's place in its phase, to take it out again; 0 is none.
struct PhaseStepId {
    Phase phase = Phase::FixedStep;
    uint64_t id = 0;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    uint32_t id() const { return id_; }   // stamped into every handle this world issues; never reused

    // ---- objects
    // New object in the scene being built, else the active scene.
    Object& create_object(std::string name, Object* parent = nullptr);
    Object& create_object_in(Scene& scene, std::string name);   // a root object of that scene
    Object* instantiate(const Template& tpl, const Vec3& position, const Quat& rotation);
    Object* instantiate(const Template& tpl);
    void destroy(Object& object, float delay = 0.f);

    // Handles resolve read-only through a read-only world (null once gone, or of another world).
    Object* resolve(ObjectRef ref);
    const Object* resolve(ObjectRef ref) const;
    Component* resolve(ComponentId id);
    const Component* resolve(ComponentId id) const;
    template <class T>
    T* resolve(ComponentRef<T> ref) { return static_cast<T*>(resolve(ref.id)); }
    template <class T>
    const T* resolve(ComponentRef<T> ref) const { return static_cast<const T*>(resolve(ref.id)); }

    // Lookup among loaded, active objects, in creation order. Finding by tag reads the tag index:
    // it costs what it returns, and the out forms refill the caller's vector instead of making
    // one. An empty tag finds nothing. A read-only world finds read-only objects.
    std::vector<Object*> find_with_tag(std::string_view tag);
    std::vector<const Object*> find_with_tag(std::string_view tag) const;
    void find_with_tag(std::string_view tag, std::vector<Object*>& out);
    void find_with_tag(std::string_view tag, std::vector<const Object*>& out) const;
    Object* find(std::string_view name);
    const Object* find(std::string_view name) const;
    template <class T>
    T* find_first() { return static_cast<T*>(first_of_kind(KindTable::query<T>(), &is_kind<T>)); }
    template <class T>   // first live T (or subclass of T) on an active object, like get<T>
    const T* find_first() const { return static_cast<const T*>(first_of_kind(KindTable::query<T>(), &is_kind<T>)); }
    // Every live object, in creation order (inactive ones included).
    std::vector<Object*> all_objects();
    std::vector<const Object*> all_objects() const;
    // visit(Object&) for the same objects, copying nothing; visit must not create or destroy any.
    template <class F>
    void for_each_object(F&& visit) {
        for (ObjectRef ref : creation_order_)
            if (Object* o = live_object(ref)) visit(*o);
    }
    template <class F>
    void for_each_object(F&& visit) const {
        for (ObjectRef ref : creation_order_)
            if (const Object* o = live_object(ref)) visit(*o);
    }

    // ---- frame
    void step(float dt);                 // runs one frame of length dt
    const Time& time() const { return time_; }

    // ---- subsystems and phases
    Resources& resources() { return resources_; }
    const Resources& resources() const { return resources_; }
    template <class T>
    T& system();                         // this world's T, made on first use as T(World&)
    template <class T>
    const T* find_system() const;        // this world's T if one was made, else null
    // Runs `step` in that slot of every frame: lower orders first, equal ones as they were added.
    PhaseStepId add_to_phase(Phase phase, PhaseStep step, int order = 0);
    void remove_from_phase(PhaseStepId step);        // from the next run of that phase on

    // ---- scenes (used by SceneManager)
    // A new scene is not drawn before the next frame's creation steps ran.
    Scene& create_scene(const std::string& name);
    bool drawing_held() const;           // a loaded scene still waits for its creation steps
    void unload_scene(Scene& scene);
    const std::vector<std::unique_ptr<Scene>>& loaded_scenes() const { return scenes_list_; }
    Scene* active_scene() { return active_scene_; }
    const Scene* active_scene() const { return active_scene_; }
    void set_active_scene(Scene* scene) { active_scene_ = scene; }
    // Objects created while this is set go to that scene (a scene builder is running).
    void set_build_scene(Scene* scene) { build_scene_ = scene; }

private:
    friend class Object;
    friend class Component;
    friend class Tag;
    struct Parts;   // engine/core/internal/world_parts.h

    // For objects and components.
    void register_component(Component& component, Object& object, bool updates);
    void tag_changed(Object& object, const std::string& old_tag);
    void object_activation_changed(Object& object, bool now_active);
    KindTable& kind_table() const { return kinds_; }

    template <class T>
    static bool is_kind(const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }
    Component* first_of_kind(uint32_t query, bool (*is)(const Component&)) const;
    bool foreign(uint32_t world_id) const;  // a handle of another world: asserts if that one is alive
    Object* live_object(ObjectRef ref) const;
    Component* live_component(ComponentId id) const;
    template <class O>
    void collect_tagged(std::string_view tag, std::vector<O*>& out) const;
    Object* first_named(std::string_view name) const;
    template <class O>
    std::vector<O*> collect_all() const;

    void flush_creation_steps();
    void run_updates();
    void run_phase(Phase phase, float dt);
    void run_destructions();
    void destroy_now(Object& object);
    void release_component(Component& component);

    const uint32_t id_;
    Time time_;
    double physics_accumulator_ = 0.0;
    uint64_t next_serial_ = 1;

    SlotMap<std::unique_ptr<Object>> objects_;
    SlotMap<Component*> component_slots_;
    std::vector<ObjectRef> creation_order_;        // live objects, compacted lazily
    std::vector<Component*> update_order_;         // components with an update(), in creation order;
                                                   // null where one was destroyed, until the next walk
    std::deque<ComponentId> pending_start_;
    std::size_t released_since_sweep_ = 0;
    std::unique_ptr<Parts> parts_;
    mutable KindTable kinds_;                      // for get<T>: read on every lookup, so kept here

    std::vector<std::unique_ptr<Scene>> scenes_list_;
    Scene* active_scene_ = nullptr;
    Scene* build_scene_ = nullptr;
    uint64_t next_scene_serial_ = 1;

    struct PhaseEntry {
        int order;
        uint64_t id;
        PhaseStep step;      // empty once removed; the list closes up after the phase ran
    };
    std::vector<PhaseEntry> phases_[kPhaseCount];   // each by order, then as added
    uint64_t next_phase_step_ = 1;
    Resources resources_;
    struct SubsystemSlot {
        std::type_index type;
        std::shared_ptr<void> system;
    };
    std::vector<SubsystemSlot> systems_;   // in creation order; destroyed in reverse
};

template <class T>
T& World::system() {
    const std::type_index type(typeid(T));
    for (const SubsystemSlot& slot : systems_)
        if (slot.type == type) return *static_cast<T*>(slot.system.get());
    auto made = std::make_shared<T>(*this);
    T& ref = *made;
    systems_.push_back({type, std::move(made)});
    return ref;
}

template <class T>
const T* World::find_system() const {
    const std::type_index type(typeid(T));
    for (const SubsystemSlot& slot : systems_)
        if (slot.type == type) return static_cast<const T*>(slot.system.get());
    return nullptr;
}

}  // namespace engine
