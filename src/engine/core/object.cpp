/*
 * Keeps an object's place in the tree and tells the world when its tag or its effective activation
 * changes. Activation is read by walking up the parents, before and after a change, so the world
 * hears only of real flips. Moves travel down the tree to the components that follow them, guided
 * by a count of such components kept on each object.
 */
#include "engine/core/object.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "engine/core/world.h"

namespace engine {

Tag& Tag::operator=(std::string value) {
    if (value == value_) return *this;
    // The new value is in place before the world is called; the old one is passed along because
    // the tag no longer holds it.
    std::string old = std::exchange(value_, std::move(value));
    owner_.world_.tag_changed(owner_, old);
    return *this;
}

std::ostream& operator<<(std::ostream& out, const Tag& tag) { return out << tag.str(); }

Object::Object(World& world, Scene* scene, std::string object_name)
    : name(std::move(object_name)), world_(world), scene_(scene) {}

Object::~Object() = default;

bool Object::active_in_hierarchy() const {
    for (const Object* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    // Only this object's own destroying_ counts here, not an ancestor's.
    return !destroying_;
}

void Object::set_active(bool active) {
    if (active_ == active) return;
    // Under an inactive parent both readings are false, so the flag changes and nothing is
    // reported.
    const bool was = active_in_hierarchy();
    active_ = active;
    const bool now = active_in_hierarchy();
    if (was != now) world_.object_activation_changed(*this, now);
}

void Object::set_parent(Object* new_parent, bool keep_world_placement) {
    if (new_parent == parent_ || new_parent == this) return;
    for (const Object* p = new_parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    const bool was = active_in_hierarchy();
    // Read before the relink, while the old parent still determines the placement.
    const Vec3 world_pos = transform_.position();
    const Quat world_rot = transform_.rotation();
    const Vec3 world_scale = transform_.lossy_scale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        // The whole subtree's count moves with it: with 3 movers here, each old ancestor drops by
        // 3 and each new one gains 3.
        parent_->add_subtree_movers(-subtree_movers_);
    }
    parent_ = new_parent;
    if (parent_) {
        parent_->children_.push_back(this);
        parent_->add_subtree_movers(subtree_movers_);
        move_to_scene(parent_->scene_);
    }
    if (keep_world_placement) {
        const Vec3 ps = parent_ ? parent_->transform_.lossy_scale() : Vec3(1.f);
        transform_.set_position_and_rotation(world_pos, world_rot);
        // Per axis, world scale over the parent's: 6 under a parent of 2 gives 3. A parent axis of
        // 0 gives 0 instead of a division by zero.
        transform_.set_local_scale({ps.x != 0.f ? world_scale.x / ps.x : 0.f, ps.y != 0.f ? world_scale.y / ps.y : 0.f,
                                    ps.z != 0.f ? world_scale.z / ps.z : 0.f});
    } else {
        transform_changed();
    }
    const bool now = active_in_hierarchy();
    if (was != now) world_.object_activation_changed(*this, now);
}

void Object::move_to_scene(Scene* scene) {
    scene_ = scene;
    for (Object* c : children_) c->move_to_scene(scene);
}

const Object* Object::child(std::string_view child_name) const {
    for (const Object* c : children_)
        if (c->name == child_name) return c;
    return nullptr;
}

const Object* Object::find_in_children(std::string_view child_name) const {
    // Each child's subtree is searched before the next child, so a deep match under the first wins
    // over a second child of that name.
    for (const Object* c : children_) {
        if (c->name == child_name) return c;
        if (const Object* found = c->find_in_children(child_name)) return found;
    }
    return nullptr;
}

// The writable forms: the same search on an object the caller may change.
Object* Object::child(std::string_view child_name) {
    return const_cast<Object*>(std::as_const(*this).child(child_name));
}

Object* Object::find_in_children(std::string_view child_name) {
    return const_cast<Object*>(std::as_const(*this).find_in_children(child_name));
}

KindTable& Object::kind_table() const { return world_.kind_table(); }

Component& Object::attach(std::unique_ptr<Component> component, bool updates) {
    Component& c = *component;
    components_.push_back(std::move(component));
    world_.register_component(c, *this, updates);
    if (c.follows_moves()) {
        movers_.push_back(&c);
        add_subtree_movers(1);
    }
    // Comes last, once the component is owned, registered and, if it follows moves, counted.
    c.on_attached();
    return c;
}

void Object::add_subtree_movers(int delta) {
    for (Object* o = this; o; o = o->parent_) o->subtree_movers_ += delta;
}

void Object::transform_changed() {
    // Relies on an exact count: if it wrongly read 0, followers below would miss the move.
    if (subtree_movers_ == 0) return;
    for (Component* c : movers_) c->on_moved();
    for (Object* c : children_) c->transform_changed();
}

}  // namespace engine
