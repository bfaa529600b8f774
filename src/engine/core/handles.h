#pragma once
// Handles: the issuing world's id + slot index + generation. Index 0 is null, so a default handle
// reads null; a handle to a destroyed target, or one issued by another world (one since destroyed
// included), reads null too, never dangling and never an unrelated object of a later world.
#include <cstdint>

namespace engine {

class Object;
class Component;

struct ObjectRef {
    uint32_t index = 0;
    uint32_t generation = 0;
    uint32_t world = 0;                        // id of the world that issued it; never reused

    Object* get() const;                       // null once the object is destroyed
    Object* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ObjectRef&) const = default;
};

struct ComponentId {
    uint32_t index = 0;
    uint32_t generation = 0;
    uint32_t world = 0;
    Component* get() const;
    bool operator==(const ComponentId&) const = default;
};

template <class T>
struct ComponentRef {
    ComponentId id;

    ComponentRef() = default;
    ComponentRef(T* component);  // NOLINT: a live component converts to its handle
    T* get() const { return static_cast<T*>(id.get()); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ComponentRef&) const = default;
};

}  // namespace engine
