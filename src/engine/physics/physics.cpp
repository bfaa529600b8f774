/*
 * Turns colliders into trigger enter and stay callbacks, once per fixed step. Collider hooks queue
 * slots in dirty_; step() measures these into world shapes and broad-phase proxies, collects the
 * overlapping pairs and compares them with the previous step's sorted list. A slot number ties
 * together a collider, its Entry, its Brief and the user data of its proxy, and two of them make a
 * pair key. Callbacks run at the very end of the step, when the pair list is complete and the
 * slots retired before it have been released.
 */
#include "engine/physics/physics.h"

#include <algorithm>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

// ------------------------------------------------------------------------------------ Collider

Collider& Collider::sphere(Object& o, float r, int layer_index, Vec3 offset) {
    // Attaching only queues the collider, so the fields can still be set here. A write after the
    // next step has measured it needs changed() to take effect.
    auto& c = o.add<Collider>();
    c.shape = ShapeKind::Sphere;
    c.radius = r;
    c.layer = layer_index;
    c.center = offset;
    return c;
}

// extents are full edge lengths; shape_at() halves them.
Collider& Collider::box(Object& o, Vec3 extents, int layer_index, Vec3 offset) {
    auto& c = o.add<Collider>();
    c.shape = ShapeKind::Box;
    c.size = extents;
    c.layer = layer_index;
    c.center = offset;
    return c;
}

// h is the whole height, both round caps included.
Collider& Collider::capsule(Object& o, float r, float h, int layer_index, Vec3 offset) {
    auto& c = o.add<Collider>();
    c.shape = ShapeKind::Capsule;
    c.radius = r;
    c.height = h;
    c.layer = layer_index;
    c.center = offset;
    return c;
}

namespace {

// An object's world placement, worked out in one pass down from its root with the very operations
// Transform uses, so it matches position(), rotation() and lossy_scale() to the bit.
struct Pose {
    Vec3 position{0.f};
    Quat rotation = identity_rotation();
    Vec3 scale{1.f};
    const Object* root = nullptr;
};

Pose world_pose(const Object& o) {
    const Object* chain[32];
    int n = 0;
    const Object* top = &o;
    // Collects the object and its ancestors below the root, innermost first; the loop further down
    // reads them backwards.
    for (; top->parent() && n < 32; top = top->parent()) chain[n++] = top;
    if (top->parent()) {  // deeper than any scene we build: Transform's own walk serves
        const Transform& t = o.transform();
        const Object* root = top;
        while (root->parent()) root = root->parent();
        return {t.position(), t.rotation(), t.lossy_scale(), root};
    }
    const Transform& rt = top->transform();
    Pose p{rt.local_position(), rt.local_rotation(), rt.local_scale(), top};
    while (n > 0) {
        const Transform& t = chain[--n]->transform();
        // Position comes first, because it needs the parent's rotation and scale, which the next
        // two lines replace with this level's own. Under a parent scaled by 2, a local x of 3 lies
        // 6 from the parent.
        p.position = p.position + p.rotation * (p.scale * t.local_position());
        p.rotation = p.rotation * t.local_rotation();
        p.scale = p.scale * t.local_scale();
    }
    return p;
}

WorldShape shape_at(const Collider& c, const Pose& pose) {
    // Sizes use the absolute scale so that mirroring cannot make them negative, while the center
    // keeps the sign and is mirrored.
    const Vec3 s = glm::abs(pose.scale);
    WorldShape w;
    w.kind = c.shape;
    w.center = pose.position + pose.rotation * (pose.scale * c.center);
    w.rotation = pose.rotation;
    switch (c.shape) {
        // A sphere stays a sphere under uneven scale by following the largest axis: radius 0.5 at
        // scale (1, 3, 2) becomes 1.5.
        case ShapeKind::Sphere: w.radius = c.radius * std::max({s.x, s.y, s.z}); break;
        case ShapeKind::Box: w.half_extents = c.size * s * 0.5f; break;
        case ShapeKind::Capsule: {
            w.radius = c.radius * std::max(s.x, s.z);
            // Height 2 with radius 0.5 leaves a half segment of 0.5. When the caps use up the
            // whole height the segment shrinks to a point and the capsule acts as a sphere.
            const float half_segment = std::max(0.f, c.height * s.y * 0.5f - w.radius);
            const Vec3 axis = w.rotation * kUp;
            w.a = w.center - axis * half_segment;
            w.b = w.center + axis * half_segment;
            break;
        }
    }
    return w;
}

}  // namespace

WorldShape Collider::world_shape() const { return shape_at(*this, world_pose(object())); }

// Like on_moved(), this only queues the collider, so many changes between two steps cost one
// measurement.
void Collider::changed() { physics(object().world()).mark_moved(*this); }
void Collider::on_attached() { physics(object().world()).add(*this); }
void Collider::on_moved() { physics(object().world()).mark_moved(*this); }
void Collider::on_activation_changed(bool active) { physics(object().world()).set_enabled(*this, active); }
void Collider::on_detached() { physics(object().world()).remove(*this); }

void Collider::dump_fields(nlohmann::json& out) const {
    // Indexed by the value of ShapeKind, so the names must follow the order of that enum.
    static const char* const names[] = {"sphere", "box", "capsule"};
    out["shape"] = names[int(shape)];
    out["layer"] = layer;
}

// ------------------------------------------------------------------------------------- Physics

Physics& physics(World& world) { return world.system<Physics>(); }

Physics::Physics(World& world) : world_(world) {
    std::fill(std::begin(layer_mask_), std::end(layer_mask_), ~0u);
    // The callback holds this, so the object must stay at the same address for as long as the
    // phase can run.
    world_.add_to_phase(Phase::FixedStep, [this](float) { step(); });
}

namespace {
bool valid_layer(int layer) { return layer >= 0 && layer < 32; }

// A layer outside 0..31 is a caller's mistake: said in the log, then the call is ignored.
bool valid_layers(int a, int b, const char* what) {
    if (valid_layer(a) && valid_layer(b)) return true;
    log_line(fmt::format("physics: layers {} and {}: a layer is 0 to 31; {}", a, b, what));
    return false;
}
}  // namespace

void Physics::set_layers_report(int a, int b, bool report) {
    if (!valid_layers(a, b, "the report setting is ignored")) return;
    if (report) {
        // Both directions are written so that the table stays symmetric and masks_report() can
        // test just one: for layers 2 and 5, bit 5 of mask 2 and bit 2 of mask 5.
        layer_mask_[a] |= 1u << b;
        layer_mask_[b] |= 1u << a;
    } else {
        layer_mask_[a] &= ~(1u << b);
        layer_mask_[b] &= ~(1u << a);
    }
}

bool Physics::layers_report(int a, int b) const {
    if (!valid_layers(a, b, "they report nothing")) return false;
    return masks_report(a, b);
}

bool Physics::masks_report(int a, int b) const {
    // The range is checked before the shift, as shifting by a negative amount or by 32 or more is
    // undefined. Nothing is logged here, since step() asks for each candidate pair.
    return valid_layer(a) && valid_layer(b) && ((layer_mask_[a] >> b) & 1u);
}

Physics::Brief& Physics::brief(uint32_t slot) {
    // May reallocate, so a Brief reference taken earlier does not survive a call that grows the
    // array.
    if (briefs_.size() < entries_.end_index()) briefs_.resize(entries_.end_index());
    return briefs_[slot];
}

void Physics::add(Collider& c) {
    const uint32_t slot = entries_.insert(Entry{});
    Entry& e = entries_[slot];
    e.collider = &c;
    e.id = c.id();
    e.enabled = c.object().active_in_hierarchy();
    c.slot_ = slot;
    // The shape fields are filled in after add<Collider>() returns: measure at the next step.
    brief(slot) = Brief{.state = kDirty};
    dirty_.push_back(slot);
}

void Physics::remove(Collider& c) {
    if (c.slot_ == 0) return;
    Entry& e = entries_[c.slot_];
    if (e.proxy) broad_.remove(e.proxy);
    e = Entry{};
    briefs_[c.slot_] = Brief{};
    // The slot is recycled only after the next step has dropped the pairs that name it.
    retired_.push_back(c.slot_);
    // Zero means not registered; the other hooks return early on it.
    c.slot_ = 0;
}

void Physics::mark_moved(Collider& c) {
    if (c.slot_ == 0) return;
    Brief& b = briefs_[c.slot_];
    // The flag means the slot is already in dirty_, which keeps it from being queued twice.
    if (b.state & kDirty) return;
    b.state |= kDirty;
    dirty_.push_back(c.slot_);
}

void Physics::set_enabled(Collider& c, bool enabled) {
    if (c.slot_ == 0) return;
    Entry& e = entries_[c.slot_];
    e.enabled = enabled;
    // The proxy goes at once and kLive with it, so the next step does not carry over pairs with
    // this volume. Enabling queues it, and refresh() then makes a new proxy.
    if (!enabled && e.proxy) {
        broad_.remove(e.proxy);
        e.proxy = {};
        briefs_[c.slot_].state &= uint8_t(~kLive);
    }
    if (enabled) mark_moved(c);
}

void Physics::refresh(uint32_t slot) {
    Entry& e = entries_[slot];
    const Pose pose = world_pose(e.collider->object());
    e.shape = shape_at(*e.collider, pose);
    const int layer = e.collider->layer;
    // Said once per setting, not at every move: such a volume reports nothing.
    if (!valid_layer(layer) && layer != e.layer)
        log_line(fmt::format("physics: collider on \"{}\" has layer {}: a layer is 0 to 31; it reports nothing",
                             e.collider->object().name, layer));
    e.layer = layer;
    const Aabb bounds = e.shape.bounds();
    if (e.proxy)
        broad_.move(e.proxy, bounds);
    else
        e.proxy = broad_.add(bounds, slot);
    Brief& b = briefs_[slot];
    b.root_serial = uint32_t(pose.root->serial());
    b.layer = valid_layer(layer) ? uint8_t(layer) : kNoLayer;
    b.state = uint8_t((b.state & kDirty) | kLive | kMoved);
    // Remembers whose kMoved flag the coming step has to clear.
    measured_.push_back(slot);
}

void Physics::step() {
    // Nothing called from this loop may queue a slot, as growing dirty_ would invalidate the
    // iteration.
    for (uint32_t slot : dirty_) {
        Brief& b = briefs_[slot];
        if (!(b.state & kDirty)) continue;
        // Cleared even if the slot is then passed over as removed or disabled, so that enabling it
        // later can queue it again.
        b.state &= uint8_t(~kDirty);
        const Entry& e = entries_[slot];
        if (e.collider && e.enabled) refresh(slot);
    }
    dirty_.clear();

    // Pairs in which neither volume moved still overlap and stay in order; the broad phase reports
    // the rest, which are sorted on their own and merged in, so a step costs what moved.
    kept_pairs_.clear();
    for (uint64_t key : pairs_) {
        const uint32_t a = uint32_t(key >> 32), b = uint32_t(key);
        const uint8_t sa = briefs_[a].state & (kLive | kMoved), sb = briefs_[b].state & (kLive | kMoved);
        // Equality with kLive alone turns away both a volume without a proxy and one measured in
        // this step.
        if (sa == kLive && sb == kLive) kept_pairs_.push_back(key);
    }
    // Has to follow the loop above, which still reads kMoved.
    for (uint32_t slot : measured_) briefs_[slot].state &= uint8_t(~kMoved);
    measured_.clear();
    moved_pairs_.clear();
    broad_.for_each_moved_pair([&](ProxyId pa, ProxyId pb) {
        const uint32_t a = broad_.user_data(pa), b = broad_.user_data(pb);
        const Brief& ba = briefs_[a];
        const Brief& bb = briefs_[b];
        // Volumes under the same root object never report each other. This test and the layer test
        // need only the briefs, so they run before the costlier shape test.
        if (ba.root_serial == bb.root_serial) return;
        if (!masks_report(ba.layer, bb.layer)) return;
        if (shapes_overlap(entries_[a].shape, entries_[b].shape)) moved_pairs_.push_back(pair_key(a, b));
    });
    // The merge below needs ascending keys, which also makes the order of events independent of
    // the grid's order.
    std::sort(moved_pairs_.begin(), moved_pairs_.end());
    moved_pairs_.erase(std::unique(moved_pairs_.begin(), moved_pairs_.end()), moved_pairs_.end());

    // A kept pair is a stay; a moved one enters unless it overlapped last step. The two lists share
    // no key: a moved pair has a moved volume, a kept one has none.
    events_.clear();
    next_pairs_.clear();
    auto kept = kept_pairs_.begin();
    auto old = pairs_.begin();
    for (uint64_t key : moved_pairs_) {
        for (; kept != kept_pairs_.end() && *kept < key; ++kept) {
            next_pairs_.push_back(*kept);
            events_.push_back({uint32_t(*kept >> 32), uint32_t(*kept), false});
        }
        // Both lists ascend, so each search resumes where the last one stopped. With 3 and 9 kept
        // and 5 moved, the events come out as 3, 5, 9; 5 is a stay if pairs_ holds it and an enter
        // if not.
        old = std::lower_bound(old, pairs_.end(), key);
        next_pairs_.push_back(key);
        events_.push_back({uint32_t(key >> 32), uint32_t(key), old == pairs_.end() || *old != key});
    }
    for (; kept != kept_pairs_.end(); ++kept) {
        next_pairs_.push_back(*kept);
        events_.push_back({uint32_t(*kept >> 32), uint32_t(*kept), false});
    }
    pairs_.swap(next_pairs_);

    // Released once pairs_ has been replaced: a new collider given such a slot earlier could match
    // an old key and get a stay in place of an enter.
    for (uint32_t slot : retired_) entries_.erase(slot);
    retired_.clear();

    // Runs after retired_ is cleared, so a slot retired by a callback waits for the next step.
    for (const Event& e : events_) deliver(e);
}

void Physics::deliver(const Event& e) {
    // Callbacks may deactivate, rename or destroy anything: check both sides before each call.
    auto notify = [&](uint32_t self, uint32_t other) {
        if (!live(self) || !live(other)) return;
        Object& owner = entries_[self].collider->object();
        // Taken once, so components added by a callback do not lengthen this loop.
        const size_t count = owner.components().size();
        for (size_t i = 0; i < count && i < owner.components().size(); ++i) {
            if (!live(self) || !live(other)) return;
            Component* c = owner.components()[i];
            // Every started component of the owner is told, not just the collider; the active
            // state is read again each time because the previous call may have changed it.
            if (!c->started() || !owner.active_in_hierarchy()) continue;
            Collider& other_collider = *entries_[other].collider;
            if (e.enter)
                c->on_trigger_enter(other_collider);
            else
                c->on_trigger_stay(other_collider);
        }
    };
    notify(e.a, e.b);
    notify(e.b, e.a);
}

}  // namespace engine
