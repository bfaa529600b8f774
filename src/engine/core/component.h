#pragma once
// Component: behaviour attached to an object. Hooks run on the game thread:
//   start()              creation step: once, after the creating code returned, before any other hook
//   update()             every frame while the object is active in the hierarchy
//   on_trigger_enter()   a volume of this object began to overlap another this physics step
//   on_trigger_stay()    ... and still overlaps
//   on_destroy()         just before the component goes away
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/block_pool.h"
#include "engine/core/handles.h"
#include "engine/core/routine.h"

namespace engine {

class Object;
class Transform;
class Collider;
class World;

class Component : public Pooled {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    virtual void start() {}
    virtual void update() {}
    virtual void on_trigger_enter(Collider&) {}
    virtual void on_trigger_stay(Collider&) {}
    virtual void on_destroy() {}

    // The class name shown by the state dump and used to tell components apart.
    virtual const char* type_name() const = 0;
    // Public fields for the state dump, under their design names.
    virtual void dump_fields(nlohmann::json&) const {}

    // A read-only component reaches its object, placement and world read-only too.
    Object& object() { return *object_; }
    const Object& object() const { return *object_; }
    Transform& transform();
    const Transform& transform() const;
    World& world();
    const World& world() const;
    ComponentId id() const { return id_; }
    bool started() const { return started_; }

    // Routines owned by this component: they end when its object is deactivated or destroyed.
    RoutineHandle start_routine(Routine routine);
    void stop_routine(RoutineHandle handle);

protected:
    // Hooks for engine modules that keep per-component state of their own (physics volumes):
    // attached right after add<T>() registered it, told of moves (when follows_moves() says so)
    // and of activation changes, and detached at destruction before on_destroy().
    virtual bool follows_moves() const { return false; }
    virtual void on_attached() {}
    virtual void on_moved() {}
    virtual void on_activation_changed(bool /*active*/) {}
    virtual void on_detached() {}

private:
    friend class World;
    friend class Object;
    friend class RoutineScheduler;
    friend class TypeIndex;
    Object* object_ = nullptr;
    ComponentId id_;
    uint64_t serial_ = 0;
    bool started_ = false;
    int live_routines_ = 0;   // lets destruction skip the routine list for most components
    static constexpr uint32_t kNotUpdated = UINT32_MAX;
    uint32_t update_at_ = kNotUpdated;   // place in the world's update list
    uint32_t kind_ = 0;                  // number of its class in the world (its type bucket)
};

}  // namespace engine
