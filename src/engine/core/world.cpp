#include "engine/core/world.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdlib>
#include <mutex>

#include "engine/core/log.h"

namespace engine {

namespace {
constexpr double kTimeEpsilon = 1e-9;

// The live worlds, by id. An id is a slot of this table in its low bits and a serial above them,
// so ids are never reused and a handle finds its world in one step, without a lock: a handle
// outliving its world finds a different id in the slot (or none) and reads null.
constexpr uint32_t kWorldSlotBits = 7;
constexpr uint32_t kWorldSlots = 1u << kWorldSlotBits;
struct WorldSlot {
    std::atomic<uint32_t> id{0};
    std::atomic<World*> world{nullptr};
};
WorldSlot world_slots[kWorldSlots];
std::mutex world_slots_mutex;   // taken to make and end worlds, never to look one up
uint32_t next_world_serial = 1;

uint32_t claim_world_slot(World* world) {
    std::lock_guard lock(world_slots_mutex);
    for (uint32_t slot = 0; slot < kWorldSlots; ++slot) {
        if (world_slots[slot].world.load(std::memory_order_relaxed)) continue;
        const uint32_t id = (next_world_serial++ << kWorldSlotBits) | slot;
        world_slots[slot].world.store(world, std::memory_order_relaxed);
        world_slots[slot].id.store(id, std::memory_order_release);
        return id;
    }
    log_line("too many worlds alive at once: at most " + std::to_string(kWorldSlots));
    std::abort();
}

void release_world_slot(uint32_t id) {
    std::lock_guard lock(world_slots_mutex);
    WorldSlot& slot = world_slots[id & (kWorldSlots - 1)];
    slot.id.store(0, std::memory_order_release);
    slot.world.store(nullptr, std::memory_order_relaxed);
}
}  // namespace

uint32_t KindTable::next_query() {
    static std::atomic<uint32_t> next{0};
    return next.fetch_add(1);
}

World* World::with_id(uint32_t id) {
    if (id == 0) return nullptr;
    const WorldSlot& slot = world_slots[id & (kWorldSlots - 1)];
    if (slot.id.load(std::memory_order_acquire) != id) return nullptr;
    return slot.world.load(std::memory_order_relaxed);
}

World::World() : id_(claim_world_slot(this)) {}

World::~World() {
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    while (!scenes_list_.empty()) unload_scene(*scenes_list_.back());
    while (!systems_.empty()) systems_.pop_back();
    release_world_slot(id_);
}

// ------------------------------------------------------------------------------------ objects

Scene& World::create_scene(const std::string& name) {
    scenes_list_.push_back(std::make_unique<Scene>(name, next_scene_serial_++));
    return *scenes_list_.back();
}

bool World::drawing_held() const {
    return std::any_of(scenes_list_.begin(), scenes_list_.end(), [](const auto& s) { return s->awaiting_creation_steps_; });
}

void World::unload_scene(Scene& scene) {
    // Roots first in reverse creation order; destroy_now takes children with them.
    std::vector<Object*> roots;
    for (ObjectRef ref : creation_order_)
        if (Object* o = live_object(ref); o && o->scene_ == &scene && !o->parent_) roots.push_back(o);
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) destroy_now(**it);
    if (active_scene_ == &scene) active_scene_ = nullptr;
    if (build_scene_ == &scene) build_scene_ = nullptr;
    auto it = std::find_if(scenes_list_.begin(), scenes_list_.end(), [&](auto& s) { return s.get() == &scene; });
    if (it != scenes_list_.end()) scenes_list_.erase(it);
    if (!active_scene_ && !scenes_list_.empty()) active_scene_ = scenes_list_.front().get();
}

Object& World::create_object_in(Scene& scene, std::string name) {
    Scene* outer = build_scene_;
    build_scene_ = &scene;
    Object& o = create_object(std::move(name));
    build_scene_ = outer;
    return o;
}

Object& World::create_object(std::string name, Object* parent) {
    Scene* scene = parent ? parent->scene_ : (build_scene_ ? build_scene_ : active_scene_);
    if (!scene) {
        scene = &create_scene("Untitled");
        active_scene_ = scene;
    }
    const uint32_t index = objects_.insert(std::unique_ptr<Object>(new Object(*this, scene, std::move(name))));
    Object& o = *objects_[index];
    o.ref_ = ObjectRef{index, objects_.generation(index), id_};
    o.serial_ = next_serial_++;
    creation_order_.push_back(o.ref_);
    if (parent) o.set_parent(parent, false);
    return o;
}

Object* World::instantiate(const Template& tpl, const Vec3& position, const Quat& rotation) {
    Object* o = instantiate(tpl);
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

void World::destroy(Object& object, float delay) {
    pending_destroy_.push_back({time_.time + std::max(0.f, delay), next_destroy_order_++, object.ref()});
    std::push_heap(pending_destroy_.begin(), pending_destroy_.end(), std::greater<>{});
}

bool World::foreign(uint32_t world_id) const {
    if (world_id == id_) return false;
    // A handle kept past the end of its world (a static ref) is simply stale; one of a world that
    // is still alive asked here means two worlds got mixed up.
    assert(!with_id(world_id) && "handle resolved in a world that did not issue it");
    return true;
}

Object* World::live_object(ObjectRef ref) const {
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

template <class O>
void World::collect_tagged(std::string_view tag, std::vector<O*>& out) const {
    out.clear();
    auto it = tags_.find(tag);
    if (it == tags_.end()) return;
    for (const TagEntry& e : it->second.entries)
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

void World::tag_changed(Object& object, const std::string& old_tag) {
    if (!old_tag.empty()) tag_remove(object, old_tag);
    if (!object.tag.empty()) tag_add(object);
}

void World::tag_add(Object& object) {
    auto& entries = tags_[object.tag.str()].entries;
    const TagEntry entry{object.serial_, object.ref_};
    // Tags are nearly always set right after creation, so this is an append.
    if (entries.empty() || entries.back().serial < entry.serial) {
        entries.push_back(entry);
        return;
    }
    auto at = std::lower_bound(entries.begin(), entries.end(), entry.serial,
                               [](const TagEntry& e, uint64_t serial) { return e.serial < serial; });
    entries.insert(at, entry);
}

void World::tag_remove(const Object& object, std::string_view tag) {
    auto it = tags_.find(tag);
    if (it == tags_.end()) return;
    TagList& list = it->second;
    auto at = std::lower_bound(list.entries.begin(), list.entries.end(), object.serial_,
                               [](const TagEntry& e, uint64_t serial) { return e.serial < serial; });
    if (at == list.entries.end() || at->serial != object.serial_) return;
    // Nulled in place and compacted in bulk, so a trail fading away piece by piece stays linear.
    at->object = {};
    if (++list.left > 32 && list.left * 2 > list.entries.size()) {
        std::erase_if(list.entries, [](const TagEntry& e) { return e.object.index == 0; });
        list.left = 0;
    }
}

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
    const std::type_index type(typeid(component));
    auto [bucket, added] = bucket_of_.try_emplace(type, uint32_t(buckets_.size()));
    if (added) buckets_.push_back({type, {}});
    buckets_[bucket->second].ids.push_back(component.id_);
    component.kind_ = bucket->second;
    if (updates) {
        component.update_at_ = uint32_t(update_order_.size());
        update_order_.push_back(&component);
    }
    pending_start_.push_back(component.id_);
}

void World::object_activation_changed(Object& object, bool now_active) {
    // Only the part of the subtree whose effective state follows this object changes.
    for (const auto& c : object.components_) {
        if (!now_active) stop_routines_of(*c);
        // Creation steps skipped while inactive run once the object is active again.
        if (now_active && !c->started_) pending_start_.push_back(c->id_);
    }
    for (const auto& c : object.components_) c->on_activation_changed(now_active);
    for (Object* child : object.children_)
        if (child->active_) object_activation_changed(*child, now_active);
}

void World::flush_creation_steps() {
    // Components of inactive objects leave the queue; activation puts them back.
    while (!pending_start_.empty()) {
        ComponentId id = pending_start_.front();
        pending_start_.pop_front();
        Component* c = live_component(id);
        if (!c || c->started_ || !c->object().active_in_hierarchy()) continue;
        c->started_ = true;
        c->start();
    }
}

// -------------------------------------------------------------------------------------- frame

PhaseStepId World::add_to_phase(Phase phase, PhaseStep step) {
    const uint64_t id = next_phase_step_++;
    phases_[int(phase)].push_back({id, std::move(step)});
    return {phase, id};
}

void World::remove_from_phase(PhaseStepId step) {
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
    for (const auto& scene : scenes_list_) scene->awaiting_creation_steps_ = false;

    // 3. fixed physics steps
    physics_accumulator_ += dt;
    while (physics_accumulator_ + kTimeEpsilon >= Time::fixed_dt) {
        physics_accumulator_ -= Time::fixed_dt;
        run_phase(Phase::FixedStep, Time::fixed_dt);
        flush_creation_steps();
    }

    // 4. update() in creation order; components made during the walk wait for their creation step
    // Destroyed components left holes: the walk closes them up as it goes.
    const std::size_t count = update_order_.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = update_order_[i];
        if (!c) continue;
        if (kept != i) {
            update_order_[kept] = c;
            update_order_[i] = nullptr;
            c->update_at_ = uint32_t(kept);
        }
        ++kept;
        if (c->started_ && c->object().active_in_hierarchy()) c->update();
    }
    if (kept != count) {
        for (std::size_t i = count; i < update_order_.size(); ++i, ++kept) {
            update_order_[kept] = update_order_[i];
            if (update_order_[kept]) update_order_[kept]->update_at_ = uint32_t(kept);
        }
        update_order_.resize(kept);
    }
    run_phase(Phase::Navigation, dt);
    run_phase(Phase::UiDispatch, dt);

    // 5. routines
    run_routines();

    // 6. destructions, then scene switches
    run_destructions();
    run_phase(Phase::SceneSwitch, dt);

    // The ordered lists keep stale handles until enough have gathered to be worth a sweep.
    if (released_since_sweep_ > 256 && released_since_sweep_ * 4 > component_slots_.size()) {
        for (auto& bucket : buckets_) std::erase_if(bucket.ids, [&](ComponentId id) { return live_component(id) == nullptr; });
        std::erase_if(creation_order_, [&](ObjectRef ref) { return live_object(ref) == nullptr; });
        released_since_sweep_ = 0;
    }
    run_phase(Phase::FrameEnd, dt);
}

void World::run_destructions() {
    // Everything due is taken out first: what on_destroy asks for waits for the next frame.
    due_destroy_.clear();
    while (!pending_destroy_.empty() && pending_destroy_.front().due <= time_.time + kTimeEpsilon) {
        std::pop_heap(pending_destroy_.begin(), pending_destroy_.end(), std::greater<>{});
        due_destroy_.push_back(pending_destroy_.back());
        pending_destroy_.pop_back();
    }
    std::sort(due_destroy_.begin(), due_destroy_.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
    for (const auto& p : due_destroy_)
        if (Object* o = live_object(p.object)) destroy_now(*o);
}

Component* World::first_live(const TypeBucket& bucket) const {
    for (ComponentId id : bucket.ids)
        if (Component* c = live_component(id)) return c;
    return nullptr;
}

Component* World::first_active(const TypeBucket& bucket) const {
    for (ComponentId id : bucket.ids)
        if (Component* c = live_component(id); c && c->object_->active_in_hierarchy()) return c;
    return nullptr;
}

void World::destroy_now(Object& object) {
    object.destroying_ = true;
    const PooledVector<Object*> children = object.children_;
    for (auto it = children.rbegin(); it != children.rend(); ++it) destroy_now(**it);
    for (const auto& c : object.components_) stop_routines_of(*c);
    for (const auto& c : object.components_) c->on_detached();
    for (const auto& c : object.components_)
        if (c->started_) c->on_destroy();
    for (const auto& c : object.components_) release_component(*c);
    if (!object.tag.empty()) tag_remove(object, object.tag.str());
    if (object.parent_) {
        object.parent_->add_subtree_movers(-object.subtree_movers_);
        auto& siblings = object.parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &object), siblings.end());
        object.parent_ = nullptr;
    }
    release_object_slot(object);
}

void World::release_component(Component& component) {
    if (component.update_at_ != Component::kNotUpdated) update_order_[component.update_at_] = nullptr;
    component_slots_.erase(component.id_.index);
    ++released_since_sweep_;
}

void World::release_object_slot(Object& object) {
    ++released_since_sweep_;
    objects_.erase(object.ref_.index);  // deletes `object`
}

// ----------------------------------------------------------------------------------- routines

RoutineHandle World::start_routine(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    if (!owner.object().active_in_hierarchy()) {
        log_line("routine not started: object " + owner.object().name + " is inactive");
        h.destroy();
        return {};
    }
    h.promise().clock = &time_;
    const uint64_t id = next_routine_id_++;
    routines_.push_back({id, owner.id(), h});
    ++owner.live_routines_;
    const uint64_t outer = running_routine_;
    running_routine_ = id;
    h.resume();
    running_routine_ = outer;
    if (RoutineEntry* entry = routine_entry(id); entry && !entry->dead) {
        if (h.done())
            kill_routine(*entry);
        else
            queue_wake(*entry);
    }
    if (running_routine_ == 0) sweep_routines();
    return RoutineHandle{id_, id};
}

void World::retire(RoutineEntry& entry) {
    if (entry.dead) return;
    entry.dead = true;
    ++dead_routines_;
    if (Component* owner = live_component(entry.owner)) --owner->live_routines_;
}

void World::kill_routine(RoutineEntry& entry) {
    if (entry.dead && !entry.handle) return;
    retire(entry);
    // A routine cannot be destroyed while it (or a routine it started) is on the stack.
    if (running_routine_ == 0 && entry.handle) {
        entry.handle.destroy();
        entry.handle = {};
    }
}

void World::stop_routine(RoutineHandle handle) {
    if (handle.id == 0 || foreign(handle.world)) return;
    if (RoutineEntry* entry = routine_entry(handle.id)) kill_routine(*entry);
}

World::RoutineEntry* World::routine_entry(uint64_t id) {
    auto it = std::lower_bound(routines_.begin(), routines_.end(), id, [](const RoutineEntry& r, uint64_t v) { return r.id < v; });
    return it != routines_.end() && it->id == id ? &*it : nullptr;
}

void World::queue_wake(const RoutineEntry& entry) {
    const RoutineWait& wait = entry.handle.promise().wait;
    // A wait whose time has come already only waits for its frame: a queue in wait order.
    if (wait.wake_time <= time_.time + kTimeEpsilon) {
        frame_waits_.push_back({wait.wake_time, wait.wake_frame, entry.id});
        return;
    }
    wakes_.push_back({wait.wake_time, wait.wake_frame, entry.id});
    std::push_heap(wakes_.begin(), wakes_.end(), std::greater<>{});
}

void World::stop_routines_of(const Component& owner) {
    if (owner.live_routines_ == 0) return;
    for (auto& r : routines_)
        if (r.owner == owner.id() && !r.dead) kill_routine(r);
}

void World::run_routines() {
    // Take every routine due now off the queue, then resume them in the order they were started.
    // Those that wait again (or start now) are queued for a later frame, never this one.
    due_routines_.clear();
    deferred_wakes_.clear();
    while (!wakes_.empty() && wakes_.front().time <= time_.time + kTimeEpsilon) {
        std::pop_heap(wakes_.begin(), wakes_.end(), std::greater<>{});
        const RoutineWake w = wakes_.back();
        wakes_.pop_back();
        // Waited during this frame's update(): not before the next frame.
        (w.frame > time_.frame ? deferred_wakes_.push_back(w) : due_routines_.push_back(w.id));
    }
    for (const RoutineWake& w : deferred_wakes_) {
        wakes_.push_back(w);
        std::push_heap(wakes_.begin(), wakes_.end(), std::greater<>{});
    }
    deferred_wakes_.clear();
    for (const RoutineWake& w : frame_waits_) (w.frame > time_.frame ? deferred_wakes_.push_back(w) : due_routines_.push_back(w.id));
    frame_waits_.swap(deferred_wakes_);
    // Routines resumed here queue again in start order, after those that waited during update():
    // mostly in order already.
    if (!std::is_sorted(due_routines_.begin(), due_routines_.end())) std::sort(due_routines_.begin(), due_routines_.end());
    for (uint64_t id : due_routines_) {
        RoutineEntry* entry = routine_entry(id);
        if (!entry || entry->dead) continue;
        Routine::Handle h = entry->handle;
        running_routine_ = id;
        h.resume();
        running_routine_ = 0;
        entry = routine_entry(id);  // routines it started may have grown the list
        if (entry->dead) continue;
        if (h.done())
            retire(*entry);
        else
            queue_wake(*entry);
    }
    sweep_routines();
    // Routines that ended while waiting leave their wakes behind: drop them once they dominate.
    if (wakes_.size() > 64 && wakes_.size() > 2 * routines_.size()) {
        std::erase_if(wakes_, [&](const RoutineWake& w) {
            const RoutineEntry* e = routine_entry(w.id);
            return !e || e->dead;
        });
        std::make_heap(wakes_.begin(), wakes_.end(), std::greater<>{});
    }
}

void World::sweep_routines() {
    if (dead_routines_ == 0) return;
    dead_routines_ = 0;
    std::erase_if(routines_, [](RoutineEntry& r) {
        if (!r.dead) return false;
        if (r.handle) r.handle.destroy();
        return true;
    });
}

}  // namespace engine
