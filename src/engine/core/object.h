#pragma once
// Object: a named, tagged node of a scene with a transform, children and components.
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handles.h"
#include "engine/core/kind_table.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;
class World;
class Collider;
class Object;

// An object's tag: reads and compares as a string; assigning it keeps the world's tag index current,
// so finding by tag costs what it returns.
class Tag {
public:
    explicit Tag(Object& owner) : owner_(owner) {}
    Tag(const Tag&) = delete;
    Tag& operator=(const Tag& other) { return *this = other.value_; }
    Tag& operator=(std::string value);

    const std::string& str() const { return value_; }
    operator const std::string&() const { return value_; }  // NOLINT: reads as the string it is
    bool empty() const { return value_.empty(); }
    friend bool operator==(const Tag& tag, std::string_view text) { return tag.value_ == text; }
    friend std::ostream& operator<<(std::ostream& out, const Tag& tag);

private:
    Object& owner_;
    std::string value_;
};

// An object's components in the order they were added, as C* (const ones for a const object).
template <class C>
class ComponentList {
public:
    using Owned = PooledVector<std::unique_ptr<Component>>;
    class iterator {
    public:
        explicit iterator(Owned::const_iterator at) : at_(at) {}
        C* operator*() const { return at_->get(); }
        iterator& operator++() { ++at_; return *this; }
        bool operator==(const iterator&) const = default;
    private:
        Owned::const_iterator at_;
    };
    explicit ComponentList(const Owned& owned) : owned_(owned) {}
    iterator begin() const { return iterator(owned_.begin()); }
    iterator end() const { return iterator(owned_.end()); }
    std::size_t size() const { return owned_.size(); }
    bool empty() const { return owned_.empty(); }
    C* operator[](std::size_t i) const { return owned_[i].get(); }
private:
    const Owned& owned_;
};

class Object : public Pooled {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    std::string name;
    Tag tag{*this};

    ObjectRef ref() const { return ref_; }
    uint64_t serial() const { return serial_; }   // creation order; the state dump's id
    Scene* scene() const { return scene_; }
    World& world() { return world_; }
    const World& world() const { return world_; }   // a read-only object reads a read-only world

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // Activation: an inactive object (or one under an inactive parent) gets no callbacks, and
    // deactivating it ends the routines of every component below it.
    bool active_self() const { return active_; }
    bool active_in_hierarchy() const;
    void set_active(bool active);

    // Hierarchy.
    Object* parent() { return parent_; }
    const Object* parent() const { return parent_; }
    std::span<Object* const> children() { return children_; }
    std::span<const Object* const> children() const { return {children_.data(), children_.size()}; }
    void set_parent(Object* parent, bool keep_world_placement = true);
    Object* child(std::string_view child_name);                    // direct child
    const Object* child(std::string_view child_name) const;
    Object* find_in_children(std::string_view child_name);         // depth first, below this
    const Object* find_in_children(std::string_view child_name) const;

    // Components.
    template <class T, class... Args>
    T& add(Args&&... args);
    template <class T>
    T* get() { return find_component<T>(); }               // first live component of type T on this object
    template <class T>
    const T* get() const { return find_component<T>(); }
    template <class T>
    T* get_in_children() { return find_in_subtree<T>(); }  // this object first, then depth first; active ones only
    template <class T>
    const T* get_in_children() const { return find_in_subtree<T>(); }
    ComponentList<Component> components() { return ComponentList<Component>(components_); }
    ComponentList<const Component> components() const { return ComponentList<const Component>(components_); }

    bool destroyed() const { return destroying_; }

private:
    friend class World;
    friend class Transform;
    friend class Tag;
    Object(World& world, Scene* scene, std::string object_name);

    Component& attach(std::unique_ptr<Component> component, bool updates);
    template <class T>
    T* find_component() const;
    template <class T>
    T* find_in_subtree() const;
    KindTable& kind_table() const;  // the world's
    void transform_changed();
    void add_subtree_movers(int delta);
    void move_to_scene(Scene* scene);       // children always live in their parent's scene  // on this object and every ancestor

    World& world_;
    Scene* scene_;
    ObjectRef ref_;
    uint64_t serial_ = 0;
    Transform transform_{*this};
    bool active_ = true;
    bool destroying_ = false;
    Object* parent_ = nullptr;
    PooledVector<Object*> children_;
    PooledVector<std::unique_ptr<Component>> components_;
    PooledVector<Component*> movers_;     // this object's components that follow its moves
    int subtree_movers_ = 0;             // ... on this object and below: moves skip bare subtrees
};

template <class T, class... Args>
T& Object::add(Args&&... args) {
    // Only components that override update() join the per-frame walk.
    constexpr bool updates = !std::is_same_v<decltype(&T::update), decltype(&Component::update)>;
    return static_cast<T&>(attach(std::make_unique<T>(std::forward<Args>(args)...), updates));
}

template <class T>
T* Object::find_component() const {
    if (components_.empty()) return nullptr;
    KindTable& kinds = kind_table();
    for (const auto& c : components_)
        if (T* t = kinds.as<T>(c.get(), c->kind_)) return t;
    return nullptr;
}

template <class T>
T* Object::find_in_subtree() const {
    if (!active_in_hierarchy()) return nullptr;
    if (T* t = find_component<T>()) return t;
    for (Object* c : children_)
        if (T* t = c->find_in_subtree<T>()) return t;
    return nullptr;
}

template <class T>
ComponentRef<T>::ComponentRef(T* component) : id(component ? component->id() : ComponentId{}) {}

}  // namespace engine
