/*
 * Runs a world of objects and components frame by frame. New components get a slot and a place in
 * the start queue; step() drains that queue, then runs physics, updates, phases, routines and
 * queued destructions in a fixed order. Handles carry index, generation and world id, so a stale
 * one resolves to null. Removal leaves holes or stale handles in the ordered lists, which later
 * walks and sweeps close, so that a callback can destroy things while a list is being walked.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "engine/core/internal/world_parts.h"
#include "engine/core/internal/world_registry.h"
#include "engine/core/log.h"

namespace engine {

// The counter is shared by all worlds in the process and atomic, so callers on different threads
// get different numbers.
uint32_t KindTable::next_query() {
    static std::atomic<uint32_t> next{0};
    return next.fetch_add(1);
}

World::World() : id_(claim_world_id(*this)), parts_(std::make_unique<Parts>(*this)) {}

World::~World() {
    // Routines go first: destroying a coroutine frame runs the destructors of its locals, which
    // may still refer to objects. Scenes and then systems follow, newest first, and the world id
    // is given up last.
    parts_->routines.destroy_all();
    while (!scenes_list_.empty()) unload_scene(*scenes_list_.back());
    while (!systems_.empty()) systems_.pop_back();
    release_world_id(id_);
}

// ------------------------------------------------------------------------------------ objects

Scene& World::create_scene(const std::string& name) {
    scenes_list_.push_back(std::make_unique<Scene>(name, next_scene_serial_++));
    // Cleared in step() after the creation steps have run, so a scene made later in a frame stays
    // held until the next one.
    scenes_list_.back()->awaiting_creation_steps_ = true;
    return *scenes_list_.back();
}

// One waiting scene is enough to hold drawing for the whole world.
bool World::drawing_held() const {
    return std::any_of(scenes_list_.begin(), scenes_list_.end(), [](const auto& s) { return s->awaiting_creation_steps_; });
}

void World::unload_scene(Scene& scene) {
    // Roots first in reverse creation order; destroy_now takes children with them.
    std::vector<Object*> roots;
    // The roots are collected before the first is destroyed, since on_destroy may create objects
    // and so grow creation_order_.
    for (ObjectRef ref : creation_order_)
        if (Object* o = live_object(ref); o && o->scene_ == &scene && !o->parent_) roots.push_back(o);
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) destroy_now(**it);
    // Pointers to the scene are dropped before the erase below frees it; the oldest remaining
    // scene then takes over as the active one.
    if (active_scene_ == &scene) active_scene_ = nullptr;
    if (build_scene_ == &scene) build_scene_ = nullptr;
    auto it = std::find_if(scenes_list_.begin(), scenes_list_.end(), [&](auto& s) { return s.get() == &scene; });
    if (it != scenes_list_.end()) scenes_list_.erase(it);
    if (!active_scene_ && !scenes_list_.empty()) active_scene_ = scenes_list_.front().get();
}

Object& World::create_object_in(Scene& scene, std::string name) {
    // The previous build scene is put back afterwards, so nested calls for different scenes work.
    Scene* outer = build_scene_;
    build_scene_ = &scene;
    Object& o = create_object(std::move(name));
    build_scene_ = outer;
    return o;
}

Object& World::create_object(std::string name, Object* parent) {
    // A parent's scene wins over the build scene, and that over the active one, so a child starts
    // out in its parent's scene.
    Scene* scene = parent ? parent->scene_ : (build_scene_ ? build_scene_ : active_scene_);
    if (!scene) {
        scene = &create_scene("Untitled");
        active_scene_ = scene;
    }
    const uint32_t index = objects_.insert(std::unique_ptr<Object>(new Object(*this, scene, std::move(name))));
    Object& o = *objects_[index];
    // The handle can be filled in only now, because the insert decides the slot and its
    // generation.
    o.ref_ = ObjectRef{index, objects_.generation(index), id_};
    o.serial_ = next_serial_++;
    creation_order_.push_back(o.ref_);
    if (parent) o.set_parent(parent, false);
    return o;
}

Object* World::instantiate(const Template& tpl, const Vec3& position, const Quat& rotation) {
    Object* o = instantiate(tpl);
    // Placed after the build but before start(), which waits in the queue, so start() already sees
    // the final position.
    if (o) o->transform().set_position_and_rotation(position, rotation);
    return o;
}

Object* World::instantiate(const Template& tpl) {
    if (!tpl) {
        log_line("cannot instantiate an empty template");
        return nullptr;
    }
    return &tpl.build(*this);
}

// The handle is queued, not the pointer, since the object may be gone by then. At time 2.0 a delay
// of 0.5 is due at 2.5; a negative delay counts as 0.
void World::destroy(Object& object, float delay) { parts_->destroys.request(object.ref(), time_.time + std::max(0.f, delay)); }

bool World::foreign(uint32_t world_id) const {
    if (world_id == id_) return false;
    // A handle kept past the end of its world (a static ref) is simply stale; one of a world that
    // is still alive asked here means two worlds got mixed up.
    assert(!live_world(world_id) && "handle resolved in a world that did not issue it");
    return true;
}

Object* World::live_object(ObjectRef ref) const {
    // Index 0 is tested first, so an empty handle never reaches the world check and its assert.
    if (ref.index == 0 || foreign(ref.world)) return nullptr;
    const std::unique_ptr<Object>* o = objects_.find(ref.index, ref.generation);
    return o ? o->get() : nullptr;
}

Component* World::live_component(ComponentId id) const {
    if (id.index == 0 || foreign(id.world)) return nullptr;
    Component* const* c = component_slots_.find(id.index, id.generation);
    return c ? *c : nullptr;
}

Object* World::resolve(ObjectRef ref) { return live_object(ref); }
const Object* World::resolve(ObjectRef ref) const { return live_object(ref); }
Component* World::resolve(ComponentId id) { return live_component(id); }
const Component* World::resolve(ComponentId id) const { return live_component(id); }

// One body serves the const and non-const searches. Clearing out keeps its capacity, so a caller
// that passes the same vector again avoids new allocations.
template <class O>
void World::collect_tagged(std::string_view tag, std::vector<O*>& out) const {
    out.clear();
    for (const TagIndex::Entry& e : parts_->tags.entries(tag))
        if (Object* o = live_object(e.object); o && o->active_in_hierarchy()) out.push_back(o);
}

std::vector<Object*> World::find_with_tag(std::string_view tag) {
    std::vector<Object*> found;
    collect_tagged(tag, found);
    return found;
}

std::vector<const Object*> World::find_with_tag(std::string_view tag) const {
    std::vector<const Object*> found;
    collect_tagged(tag, found);
    return found;
}

void World::find_with_tag(std::string_view tag, std::vector<Object*>& out) { collect_tagged(tag, out); }
void World::find_with_tag(std::string_view tag, std::vector<const Object*>& out) const { collect_tagged(tag, out); }

// Call this after object.tag holds the new value: the old entry is found through old_tag and the
// serial. Untagged objects are not in the index.
void World::tag_changed(Object& object, const std::string& old_tag) {
    if (!old_tag.empty()) parts_->tags.remove(old_tag, object.serial_);
    if (!object.tag.empty()) parts_->tags.add(object.tag.str(), object.serial_, object.ref_);
}

Component* World::first_of_kind(uint32_t query, bool (*is)(const Component&)) const { return parts_->types.first(query, is); }

// Walks the whole creation list, so its cost grows with the world; of several active objects with
// the name, the first created is returned.
Object* World::first_named(std::string_view name) const {
    for (ObjectRef ref : creation_order_)
        if (Object* o = live_object(ref); o && o->name == name && o->active_in_hierarchy()) return o;
    return nullptr;
}

Object* World::find(std::string_view name) { return first_named(name); }
const Object* World::find(std::string_view name) const { return first_named(name); }

template <class O>
std::vector<O*> World::collect_all() const {
    std::vector<O*> all;
    // An upper bound, as the list may still hold handles of destroyed objects. Inactive objects
    // are included in the result.
    all.reserve(creation_order_.size());
    for (ObjectRef ref : creation_order_)
        if (Object* o = live_object(ref)) all.push_back(o);
    return all;
}

std::vector<Object*> World::all_objects() { return collect_all<Object>(); }
std::vector<const Object*> World::all_objects() const { return collect_all<const Object>(); }

void World::register_component(Component& component, Object& object, bool updates) {
    const uint32_t index = component_slots_.insert(&component);
    component.object_ = &object;
    component.id_ = ComponentId{index, component_slots_.generation(index), id_};
    component.serial_ = next_serial_++;
    component.kind_ = parts_->types.add(component);
    if (updates) {
        // The position is remembered so that release_component() can blank the entry without a
        // search.
        component.update_at_ = uint32_t(update_order_.size());
        update_order_.push_back(&component);
    }
    // start() is left to the queue, so the code adding the component can still set its fields
    // first.
    pending_start_.push_back(component.id_);
}

void World::object_activation_changed(Object& object, bool now_active) {
    // Only the part of the subtree whose effective state follows this object changes.
    for (const auto& c : object.components_) {
        // Routines are stopped for good here, not paused; activation does not bring them back.
        if (!now_active) parts_->routines.stop_all_of(*c);
        // Creation steps skipped while inactive run once the object is active again.
        if (now_active && !c->started_) pending_start_.push_back(c->id_);
    }
    // A separate pass, so the routines of all the object's components are stopped, or their starts
    // queued, before the first callback runs.
    for (const auto& c : object.components_) c->on_activation_changed(now_active);
    // A child switched off itself was inactive before and stays so, hence its subtree is left
    // alone.
    for (Object* child : object.children_)
        if (child->active_) object_activation_changed(*child, now_active);
}

void World::flush_creation_steps() {
    // Components of inactive objects leave the queue; activation puts them back.
    while (!pending_start_.empty()) {
        ComponentId id = pending_start_.front();
        // Taken off before start() runs, as start() may add components; those join the back and
        // are started in this same flush.
        pending_start_.pop_front();
        Component* c = live_component(id);
        if (!c || c->started_ || !c->object().active_in_hierarchy()) continue;
        // Set before the call, so switching the object off and on inside start() does not queue it
        // a second time.
        c->started_ = true;
        c->start();
    }
}

// -------------------------------------------------------------------------------------- frame

PhaseStepId World::add_to_phase(Phase phase, PhaseStep step, int order) {
    const uint64_t id = next_phase_step_++;
    auto& steps = phases_[int(phase)];
    // After every step of an order not above its own: equal orders keep the order they came in.
    auto at = std::upper_bound(steps.begin(), steps.end(), order, [](int o, const PhaseEntry& e) { return o < e.order; });
    // With orders 0, 10, 20 present, a new step of order 10 goes in at index 2.
    steps.insert(at, {order, id, std::move(step)});
    return {phase, id};
}

void World::remove_from_phase(PhaseStepId step) {
    // Only the function is cleared. The entry stays until run_phase() sweeps it, so a walk in
    // progress keeps its index.
    for (PhaseEntry& e : phases_[int(step.phase)])
        if (e.id == step.id) e.step = nullptr;
}

void World::run_phase(Phase phase, float dt) {
    // By index: a subsystem made during a phase may join it.
    auto& steps = phases_[int(phase)];
    bool removed = false;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].step)
            steps[i].step(dt);
        else
            removed = true;
    }
    if (removed) std::erase_if(steps, [](const PhaseEntry& e) { return !e.step; });
}

void World::step(float dt) {
    time_.dt = dt;
    time_.time += dt;
    ++time_.frame;

    // 1. input was fed by the driver; 2. creation steps
    flush_creation_steps();
    // The flush above drained the queue, including what the start() calls added, so these scenes
    // may be drawn.
    for (const auto& scene : scenes_list_) scene->awaiting_creation_steps_ = false;

    // 3. fixed physics steps
    physics_accumulator_ += dt;
    // A dt of 0.05 with nothing left over runs two steps of 0.02 and carries 0.01 into the next
    // frame. The epsilon lets a sum that rounding left just short of 0.02 still count.
    while (physics_accumulator_ + kTimeEpsilon >= Time::fixed_dt) {
        physics_accumulator_ -= Time::fixed_dt;
        run_phase(Phase::FixedStep, Time::fixed_dt);
        // What a physics step created is started before the next step or the updates see it.
        flush_creation_steps();
    }

    // 4. update(); 5. and 6.
    run_updates();
    run_phase(Phase::Navigation, dt);
    run_phase(Phase::UiDispatch, dt);

    // 7. routines
    parts_->routines.run_due();

    // 8. destructions, 9. scene switches
    run_destructions();
    run_phase(Phase::SceneSwitch, dt);

    // The ordered lists keep stale handles until enough have gathered to be worth a sweep.
    if (released_since_sweep_ > 256 && released_since_sweep_ * 4 > component_slots_.size()) {
        // The counter covers objects and components. With 300 released, a world of 1000 live
        // components sweeps (1200 > 1000), one of 2000 does not.
        parts_->types.drop_released();
        std::erase_if(creation_order_, [&](ObjectRef ref) { return live_object(ref) == nullptr; });
        released_since_sweep_ = 0;
    }
    run_phase(Phase::FrameEnd, dt);
}

void World::run_updates() {
    // In creation order; components made during the walk wait for their creation step. Destroyed
    // components left holes: the walk closes them up as it goes.
    const std::size_t count = update_order_.size();
    // The next free position in the compacted list. From A, hole, B, the walk moves B to index 1
    // and leaves index 2 empty.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = update_order_[i];
        if (!c) continue;
        if (kept != i) {
            update_order_[kept] = c;
            update_order_[i] = nullptr;
            // Corrected before update() runs, since that call may destroy this very component and
            // must blank the right entry.
            c->update_at_ = uint32_t(kept);
        }
        ++kept;
        if (c->started_ && c->object_->active_in_hierarchy()) c->update();
    }
    // Components added during the walk sit past count and slide down over the gap: with count 4,
    // kept 3 and two added, indexes 4 and 5 become 3 and 4.
    if (kept != count) {
        for (std::size_t i = count; i < update_order_.size(); ++i, ++kept) {
            update_order_[kept] = update_order_[i];
            if (update_order_[kept]) update_order_[kept]->update_at_ = uint32_t(kept);
        }
        update_order_.resize(kept);
    }
}

// An object queued twice, or already destroyed with its parent, no longer resolves and is skipped.
void World::run_destructions() {
    // Everything due is taken out first: what on_destroy asks for waits for the next frame.
    for (ObjectRef ref : parts_->destroys.take_due(time_.time))
        if (Object* o = live_object(ref)) destroy_now(*o);
}

void World::destroy_now(Object& object) {
    object.destroying_ = true;
    // A copy, because each child removes itself from object.children_ as it is destroyed.
    const PooledVector<Object*> children = object.children_;
    for (auto it = children.rbegin(); it != children.rend(); ++it) destroy_now(**it);
    for (const auto& c : object.components_) parts_->routines.stop_all_of(*c);
    // Each stage finishes for all components before the next begins, so the callbacks can still
    // resolve the object and its other components. Only components whose start() was called get
    // on_destroy().
    for (const auto& c : object.components_) c->on_detached();
    for (const auto& c : object.components_)
        if (c->started_) c->on_destroy();
    for (const auto& c : object.components_) release_component(*c);
    if (!object.tag.empty()) parts_->tags.remove(object.tag.str(), object.serial_);
    if (object.parent_) {
        // Takes this subtree's count off the parent while the link still exists.
        object.parent_->add_subtree_movers(-object.subtree_movers_);
        auto& siblings = object.parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &object), siblings.end());
        object.parent_ = nullptr;
    }
    ++released_since_sweep_;
    // The slot reads as free before the destructor runs, so handles to the object resolve to null
    // inside it.
    objects_.erase(object.ref_.index);  // deletes `object`
}

void World::release_component(Component& component) {
    // Blanked rather than erased: erasing would shift later entries, making their update_at_ wrong
    // and upsetting a running update walk.
    if (component.update_at_ != Component::kNotUpdated) update_order_[component.update_at_] = nullptr;
    component_slots_.erase(component.id_.index);
    ++released_since_sweep_;
}

}  // namespace engine
