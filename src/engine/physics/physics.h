#pragma once
// Trigger volumes and overlap events.
//
//   Collider       a volume (sphere, box, capsule) on an object, on one layer
//   Physics        the volumes of the world; a layer matrix says which layers report each other;
//                  step() runs one fixed 0.02 s step and delivers the events
//
// Events go to the components of the object that owns the volume, never to its parent: enter for
// a pair new this step, stay for a pair that overlapped in the previous step too. Volumes of one
// object tree never report each other. A volume whose object did not move costs nothing per step.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/slot_map.h"
#include "engine/physics/broad_phase.h"
#include "engine/physics/shapes.h"

namespace engine {

class World;

class Collider : public Component {
public:
    ShapeKind shape = ShapeKind::Sphere;
    Vec3 center{0.f};          // local offset
    Vec3 size{1.f};            // box: full extents (local, scaled by the object)
    float radius = 0.5f;       // sphere, capsule (scaled by the largest axis)
    float height = 2.f;        // capsule: full height along the local y axis
    int layer = 0;             // 0..31

    static Collider& sphere(Object& o, float radius, int layer, Vec3 center = Vec3(0.f));
    static Collider& box(Object& o, Vec3 size, int layer, Vec3 center = Vec3(0.f));
    static Collider& capsule(Object& o, float radius, float height, int layer, Vec3 center = Vec3(0.f));

    WorldShape world_shape() const;
    void changed();   // call after editing the shape or layer fields of a live volume

    const char* type_name() const override { return "Collider"; }
    void dump_fields(nlohmann::json& out) const override;

private:
    friend class Physics;
    bool follows_moves() const override { return true; }
    void on_attached() override;
    void on_moved() override;
    void on_activation_changed(bool active) override;
    void on_detached() override;
    uint32_t slot_ = 0;  // 1-based index in Physics, 0 while not registered
};

// The world's volumes: made with the world's first Collider; steps in Phase::FixedStep.
class Physics {
public:
    explicit Physics(World& world);

    void set_layers_report(int layer_a, int layer_b, bool report);  // symmetric
    bool layers_report(int layer_a, int layer_b) const;

    void step();                       // one fixed step: update moved volumes, deliver events
    // visit(Collider&) for every enabled volume whose bounds, as of the last step, touch `box`.
    template <class F>
    void query(const Aabb& box, F&& visit) const {
        broad_.query(box, [&](ProxyId p) {
            const Entry& e = entries_[broad_.user_data(p)];
            if (e.collider && e.enabled) visit(*e.collider);
        });
    }

    // Used by the object model.
    void add(Collider& c);
    void remove(Collider& c);
    void mark_moved(Collider& c);
    void set_enabled(Collider& c, bool enabled);

private:
    struct Entry {
        Collider* collider = nullptr;
        ComponentId id;
        ProxyId proxy;
        WorldShape shape;
        int layer = 0;                // the collider's, as of the last refresh
        bool enabled = false;
    };
    struct Event {
        uint32_t a, b;
        bool enter;
    };
    // What the pair loops and the move notices ask of a volume, by slot, apart from Entry: a few
    // bytes each, so the loops over tens of thousands of pairs and moves stay in cache.
    struct Brief {
        uint32_t root_serial = 0;  // volumes under one root never report each other
        uint8_t layer = kNoLayer;  // kNoLayer for a layer outside 0..31
        uint8_t state = 0;         // kLive | kMoved | kDirty
    };
    static constexpr uint8_t kNoLayer = 0xff;
    static constexpr uint8_t kLive = 1;   // collider, enabled, in the broad phase
    static constexpr uint8_t kMoved = 2;  // measured again in this step
    static constexpr uint8_t kDirty = 4;  // listed in dirty_, to be measured at the next step

    static uint64_t pair_key(uint32_t a, uint32_t b) { return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a; }
    void refresh(uint32_t slot);
    bool masks_report(int layer_a, int layer_b) const;  // false, unlogged, for a layer out of range
    void deliver(const Event& e);
    bool live(uint32_t slot) const { return briefs_[slot].state & kLive; }
    Brief& brief(uint32_t slot);

    World& world_;
    BroadPhase broad_;
    SlotMap<Entry> entries_;
    std::vector<Brief> briefs_;  // by entry slot
    std::vector<uint32_t> measured_;  // slots refreshed in this step: their kMoved is cleared after it
    std::vector<uint32_t> retired_;
    std::vector<uint32_t> dirty_;
    std::vector<uint64_t> pairs_;     // overlapping pairs after the last step, sorted
    std::vector<uint64_t> next_pairs_;
    std::vector<uint64_t> kept_pairs_;   // scratch of a step: pairs carried over, in order
    std::vector<uint64_t> moved_pairs_;  // scratch of a step: pairs with a moved volume
    std::vector<Event> events_;
    uint32_t layer_mask_[32];
};

// The world's volumes, made on first use.
Physics& physics(World& world);

}  // namespace engine
