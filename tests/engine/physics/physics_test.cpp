// Trigger volumes: enter and stay events per fixed step, delivered to the owning object only.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

using namespace engine;

namespace {

// One recorded event. The strings are copies made while the event runs, so a later rename of the
// other object leaves earlier records as they were; the rename test relies on this.
struct Seen {
    std::string kind;
    std::string other;
    std::string other_tag;
};

// Keeps the events of the object it is added to, in order of arrival, so a test can check each
// side of a pair separately.
class Listener : public Component {
public:
    std::vector<Seen> seen;
    void on_trigger_enter(Collider& c) override { seen.push_back({"enter", c.object().name, c.object().tag}); }
    void on_trigger_stay(Collider& c) override { seen.push_back({"stay", c.object().name, c.object().tag}); }
    const char* type_name() const override { return "Listener"; }
};

class PhysicsTest : public ::testing::Test {
protected:
    // 50 frames of 0.02 s: one physics step per frame.
    void frames(int n) {
        for (int i = 0; i < n; ++i) world_.step(0.02f);
    }
    // Makes a root object with a sphere of radius 0.5, so two balls on reporting layers overlap
    // while their centres are less than 1 apart.
    Object& ball(const std::string& name, Vec3 at, int layer = 0) {
        auto& o = world_.create_object(name);
        o.transform().set_position(at);
        Collider::sphere(o, 0.5f, layer);
        return o;
    }
    World world_;
};

// Walks b through four distances from a: 5 is clear, 0.8 overlaps for three frames, 3 is clear
// again and 0.5 overlaps anew.
TEST_F(PhysicsTest, EnterOnceThenStayWhileOverlappingAndNothingAfterLeaving) {
    auto& a = ball("a", {0.f, 0.f, 0.f});
    auto& la = a.add<Listener>();
    auto& b = ball("b", {5.f, 0.f, 0.f});
    auto& lb = b.add<Listener>();
    frames(2);
    EXPECT_TRUE(la.seen.empty());
    b.transform().set_position({0.8f, 0.f, 0.f});
    frames(3);
    ASSERT_EQ(la.seen.size(), 3u);
    EXPECT_EQ(la.seen[0].kind, "enter");
    EXPECT_EQ(la.seen[1].kind, "stay");
    EXPECT_EQ(la.seen[2].kind, "stay");
    EXPECT_EQ(la.seen[0].other, "b");
    ASSERT_EQ(lb.seen.size(), 3u);
    EXPECT_EQ(lb.seen[0].other, "a");
    b.transform().set_position({3.f, 0.f, 0.f});
    frames(2);
    EXPECT_EQ(la.seen.size(), 3u);
    b.transform().set_position({0.5f, 0.f, 0.f});
    frames(1);
    EXPECT_EQ(la.seen.back().kind, "enter") << "a new overlap after leaving enters again";
}

// Nothing moves after the set-up, so a step that looked at moved volumes alone would stop
// reporting here. Five frames must give one enter and four stays.
TEST_F(PhysicsTest, StillVolumesKeepReportingStay) {
    auto& a = ball("a", {0.f, 0.f, 0.f});
    auto& la = a.add<Listener>();
    ball("b", {0.5f, 0.f, 0.f});
    frames(5);
    ASSERT_EQ(la.seen.size(), 5u);
    EXPECT_EQ(la.seen[0].kind, "enter");
    for (size_t i = 1; i < 5; ++i) EXPECT_EQ(la.seen[i].kind, "stay");
}

// The child's sphere of radius 1 holds the segment's centre at 0.5. Parent and child both listen,
// and the event must not climb to the parent.
TEST_F(PhysicsTest, EventsGoToTheOwningObjectNeverItsParent) {
    auto& runner = world_.create_object("runner");
    auto& on_parent = runner.add<Listener>();
    auto& sensor = world_.create_object("sensor", &runner);
    Collider::sphere(sensor, 1.f, 0);
    auto& on_sensor = sensor.add<Listener>();
    auto& seg = ball("segment", {0.5f, 0.f, 0.f});
    seg.tag = "tail";
    frames(1);
    EXPECT_TRUE(on_parent.seen.empty());
    ASSERT_EQ(on_sensor.seen.size(), 1u);
    EXPECT_EQ(on_sensor.seen[0].other_tag, "tail");
}

// The sphere of radius 2 encloses the runner's own at the same centre, and both are on layer 0,
// which reports to itself in the tests above. What silences the pair is the shared tree.
TEST_F(PhysicsTest, VolumesOfOneTreeNeverReportEachOther) {
    auto& runner = ball("runner", {0.f, 0.f, 0.f});
    auto& l = runner.add<Listener>();
    auto& sensor = world_.create_object("COM_1", &runner);
    Collider::sphere(sensor, 2.f, 0);
    frames(3);
    EXPECT_TRUE(l.seen.empty());
}

TEST_F(PhysicsTest, RenameAndRetagAreSeenByTheNextEvent) {
    auto& a = ball("a", {0.f, 0.f, 0.f});
    auto& la = a.add<Listener>();
    auto& seg = ball("TeamA", {0.5f, 0.f, 0.f});
    seg.tag = "tail";
    frames(1);
    // The second frame gives a stay for the same pair, and it must carry the new name: a name
    // cached when the overlap began would still read TeamA.
    seg.name = "ALL_DIE";
    frames(1);
    ASSERT_EQ(la.seen.size(), 2u);
    EXPECT_EQ(la.seen[0].other, "TeamA");
    EXPECT_EQ(la.seen[1].other, "ALL_DIE");
}

// Both neighbours lie 0.5 from a and would overlap it; the setting for layers 1 and 2 silences
// one, while 1 and 3 keep their default.
TEST_F(PhysicsTest, LayerMatrixAndDeactivationSilencePairs) {
    engine::physics(world_).set_layers_report(1, 2, false);
    auto& a = ball("a", {0.f, 0.f, 0.f}, 1);
    auto& la = a.add<Listener>();
    ball("quiet", {0.5f, 0.f, 0.f}, 2);
    auto& loud = ball("loud", {-0.5f, 0.f, 0.f}, 3);
    frames(1);
    ASSERT_EQ(la.seen.size(), 1u);
    EXPECT_EQ(la.seen[0].other, "loud");
    // Switching a volume off ends its overlaps: the count stands still for two frames, and when it
    // comes back in the same place the pair counts as new and enters.
    loud.set_active(false);
    frames(2);
    EXPECT_EQ(la.seen.size(), 1u);
    loud.set_active(true);
    frames(1);
    EXPECT_EQ(la.seen.back().kind, "enter");
}

TEST_F(PhysicsTest, OutOfRangeLayersAreLoggedAndIgnored) {
    Physics& physics = engine::physics(world_);
    // Switched off first because the bad calls below pass true: if one of them reached this pair,
    // the checks after the loop would see it turned on.
    physics.set_layers_report(0, 1, false);
    // Below and above the range, on either side and on both. In a flat table 32 wide, 0 and 32
    // would land on 0 * 32 + 32 = 32, the cell of 1 and 0, a valid pair.
    const struct {
        int a, b;
    } bad[] = {{-1, 0}, {0, 32}, {32, 1}, {1, -7}, {40, 40}};
    for (const auto& c : bad) {
        SCOPED_TRACE(std::to_string(c.a) + "," + std::to_string(c.b));
        LogCapture log;
        physics.set_layers_report(c.a, c.b, true);
        EXPECT_TRUE(log.contains("physics: layers " + std::to_string(c.a) + " and " + std::to_string(c.b) +
                                 ": a layer is 0 to 31; the report setting is ignored"));
        EXPECT_FALSE(physics.layers_report(c.a, c.b));
        // Must follow the query: one line comes from the setter and one from layers_report, which
        // answers false for a bad layer.
        EXPECT_EQ(log.lines().size(), 2u) << "the query says it too";
    }
    EXPECT_FALSE(physics.layers_report(0, 1)) << "no bad call touched a valid pair";
    EXPECT_FALSE(physics.layers_report(1, 0));
    EXPECT_TRUE(physics.layers_report(0, 31));

    // A volume on a bad layer is said once, not at every move, and reports nothing.
    LogCapture log;
    auto& a = ball("a", {0.f, 0.f, 0.f});
    auto& la = a.add<Listener>();
    // Close enough to overlap a at each of the positions below, 0.4, 0.5 and 0.6, so the bad layer
    // is what keeps it silent.
    auto& stray = ball("stray", {0.5f, 0.f, 0.f}, 33);
    for (int i = 0; i < 3; ++i) {
        stray.transform().set_position({0.4f + 0.1f * float(i), 0.f, 0.f});
        frames(1);
    }
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "physics: collider on \"stray\" has layer 33: a layer is 0 to 31; it reports nothing"});
    EXPECT_TRUE(la.seen.empty());
}

// Many volumes moving, standing still, switching off and on and changing layer at random: every
// step's events must be what an all-pairs test of the world shapes says, enter for a pair new
// since the last step, stay for one that overlapped then too.
TEST_F(PhysicsTest, EventsMatchAnAllPairsTestUnderRandomChanges) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> coord(-6.f, 6.f);
    Physics& physics = engine::physics(world_);
    physics.set_layers_report(1, 2, false);
    struct Volume {
        Object* object;
        Listener* listener;
        Collider* collider;
    };
    std::vector<Volume> volumes;
    for (int i = 0; i < 40; ++i) {
        auto& o = ball("v" + std::to_string(i), {coord(rng), 0.f, coord(rng)}, i % 4);
        volumes.push_back({&o, &o.add<Listener>(), o.get<Collider>()});
    }
    using Overlaps = std::set<std::pair<std::string, std::string>>;  // (owner, other)
    Overlaps before;
    for (int step = 0; step < 60; ++step) {
        for (Volume& v : volumes) {
            v.listener->seen.clear();
            // Out of ten: 0 to 2 move, 3 switches on or off, 4 changes layer, and 5 to 9 leave the
            // volume alone, which lets standing pairs produce stay events.
            const int roll = int(rng() % 10);
            if (roll < 3) v.object->transform().set_position({coord(rng), 0.f, coord(rng)});
            if (roll == 3) v.object->set_active(!v.object->active_self());
            if (roll == 4) {
                v.collider->layer = int(rng() % 4);
                // The layer was written straight into the field, so the collider has to be told of
                // it before the next step.
                v.collider->changed();
            }
        }
        frames(1);
        Overlaps now;
        for (const Volume& a : volumes)
            for (const Volume& b : volumes) {
                // active_self is enough because these objects have no parent that could be
                // inactive. The loops visit both orders of a pair, since each side gets its own
                // event.
                if (&a == &b || !a.object->active_self() || !b.object->active_self()) continue;
                if (!physics.layers_report(a.collider->layer, b.collider->layer)) continue;
                if (shapes_overlap(a.collider->world_shape(), b.collider->world_shape()))
                    now.insert({a.object->name, b.object->name});
            }
        for (const Volume& v : volumes) {
            std::vector<std::string> expected, got;
            // A pair seen in the last step is a stay, otherwise an enter; a pair broken by a
            // switch-off or layer change drops out of the set and so enters again.
            for (const auto& [owner, other] : now)
                if (owner == v.object->name) expected.push_back((before.count({owner, other}) ? "stay " : "enter ") + other);
            for (const auto& e : v.listener->seen) got.push_back(e.kind + " " + e.other);
            std::sort(expected.begin(), expected.end());
            std::sort(got.begin(), got.end());
            ASSERT_EQ(got, expected) << v.object->name << " at step " << step;
        }
        before = now;
    }
}

TEST_F(PhysicsTest, ShapesOverlapExactly) {
    struct Case {
        ShapeKind a, b;
        Vec3 b_at;
        bool overlap;
    };
    // At the rounded corner the sphere's centre is 0.4 off the box in x and z, a distance of 0.57,
    // more than its radius 0.5. The capsule of height 3 has its end points at y 1 and -1, so it
    // reaches a sphere up to y 2.
    const Case cases[] = {
        {ShapeKind::Box, ShapeKind::Sphere, {1.4f, 0.f, 0.f}, true},    // box half 1 + radius 0.5
        {ShapeKind::Box, ShapeKind::Sphere, {1.6f, 0.f, 0.f}, false},
        {ShapeKind::Box, ShapeKind::Sphere, {1.4f, 0.f, 1.4f}, false},  // corner: rounded off
        {ShapeKind::Box, ShapeKind::Box, {1.9f, 0.f, 0.f}, true},
        {ShapeKind::Box, ShapeKind::Box, {2.1f, 0.f, 0.f}, false},
        {ShapeKind::Capsule, ShapeKind::Sphere, {0.f, 1.4f, 0.f}, true},  // capsule reaches y 1 + 0.5
        {ShapeKind::Capsule, ShapeKind::Sphere, {0.f, 2.1f, 0.f}, false},
        {ShapeKind::Capsule, ShapeKind::Box, {0.f, 1.f, 1.4f}, true},
        {ShapeKind::Capsule, ShapeKind::Box, {0.f, 1.f, 1.6f}, false},
    };
    for (const Case& c : cases) {
        World w;
        auto make = [&](ShapeKind k, Vec3 at) -> Object& {
            auto& o = w.create_object("o");
            o.transform().set_position(at);
            if (k == ShapeKind::Sphere) Collider::sphere(o, 0.5f, 0);
            if (k == ShapeKind::Box) Collider::box(o, Vec3(2.f), 0);
            if (k == ShapeKind::Capsule) Collider::capsule(o, 0.5f, 3.f, 0);
            return o;
        };
        auto& first = make(c.a, Vec3(0.f));
        auto& l = first.add<Listener>();
        make(c.b, c.b_at);
        w.step(0.02f);
        EXPECT_EQ(!l.seen.empty(), c.overlap) << int(c.a) << " vs " << int(c.b) << " at " << c.b_at.x << ","
                                             << c.b_at.y << "," << c.b_at.z;
    }
}

}  // namespace

namespace {

// A capsule against a box, decided by its end points or only by its middle, and past a corner.
TEST(Shapes, CapsuleAgainstBoxByEndPointsAndByTheMiddle) {
    struct Case {
        bool turned;   // the box turned 30 degrees about y
        Vec3 a, b;
        bool overlap;
    };
    // Turning the box about y keeps its top at 0.2, so heights can be read off directly: an end at
    // 0.5 is 0.3 away, inside the radius. In the last two cases the segments lie on x + z = 3.5
    // and 2.6, which gives (3.5 - 2) / 1.41 = 1.06 and 0.42 from the corner.
    const Case cases[] = {
        {true, {0.f, 0.5f, 0.f}, {0.f, 9.f, 0.f}, true},      // one end inside the radius
        {true, {0.f, 9.f, 0.f}, {0.f, 0.5f, 0.f}, true},      // the other end
        {true, {0.f, -4.f, 0.f}, {0.f, 4.f, 0.f}, true},      // through the middle, both ends far
        {true, {-4.f, 0.f, 3.f}, {4.f, 0.f, -3.f}, true},     // across the top, ends outside
        {true, {-4.f, 0.8f, 0.f}, {4.f, 0.8f, 0.f}, false},   // passes 0.6 above, radius 0.5
        {true, {3.f, 0.f, 3.f}, {3.f, 0.f, 3.f}, false},      // a point: no search at all
        {true, {0.9f, 0.f, 0.f}, {0.9f, 0.f, 0.f}, true},
        // Past a corner, diagonally: no axis of the box separates them, only the search decides.
        {false, {0.5f, 0.f, 3.f}, {3.f, 0.f, 0.5f}, false},   // 1.06 from the corner (1, 1)
        {false, {0.2f, 0.f, 2.4f}, {2.4f, 0.f, 0.2f}, true},  // 0.42 from it
    };
    for (const Case& c : cases) {
        WorldShape box;
        box.kind = ShapeKind::Box;
        box.half_extents = Vec3(1.f, 0.2f, 1.f);
        box.rotation = c.turned ? glm::angleAxis(glm::radians(30.f), kUp) : identity_rotation();
        WorldShape cap;
        cap.kind = ShapeKind::Capsule;
        cap.radius = 0.5f;
        cap.a = c.a;
        cap.b = c.b;
        cap.center = (c.a + c.b) * 0.5f;
        EXPECT_EQ(shapes_overlap(box, cap), c.overlap) << c.a.x << "," << c.a.y << "," << c.a.z;
        EXPECT_EQ(shapes_overlap(cap, box), c.overlap) << c.a.x << "," << c.a.y << "," << c.a.z;
    }
}

// The volume's world shape comes from one walk down the tree; it must equal what the transforms
// say, to the bit, or seeded matches would drift.
TEST(Shapes, WorldShapeOfANestedVolumeMatchesItsTransform) {
    // Unequal scales under tilted and turned parents make the order of the multiplications matter,
    // so a walk that combined them differently could show in the last bits.
    World w;
    auto& root = w.create_object("root");
    root.transform().set_local_position({1.5f, 0.25f, -3.f});
    root.transform().set_local_rotation(glm::angleAxis(0.7f, glm::normalize(Vec3(0.2f, 1.f, 0.1f))));
    root.transform().set_local_scale({1.3f, 0.9f, 1.1f});
    auto& mid = w.create_object("mid", &root);
    mid.transform().set_local_position({0.3f, -1.f, 2.2f});
    mid.transform().set_local_rotation(glm::angleAxis(-1.1f, kUp));
    mid.transform().set_local_scale({0.7f, 2.f, 0.7f});
    auto& leaf = w.create_object("leaf", &mid);
    leaf.transform().set_local_position({-0.4f, 0.6f, 0.35f});
    auto& cap = Collider::capsule(leaf, 0.3f, 2.f, 0, Vec3(0.1f, 0.2f, -0.3f));
    auto& box = Collider::box(mid, Vec3(1.f, 2.f, 3.f), 0, Vec3(0.5f, 0.f, 0.f));
    for (Collider* c : {&cap, &box}) {
        const Transform& t = c->transform();
        const WorldShape s = c->world_shape();
        EXPECT_EQ(s.center, t.transform_point(c->center));
        EXPECT_EQ(s.rotation, t.rotation());
    }
    // abs because a mirrored scale would give a negative radius; the larger of x and z widens the
    // capsule, whose length runs along y.
    const Vec3 s = glm::abs(leaf.transform().lossy_scale());
    EXPECT_EQ(cap.world_shape().radius, 0.3f * std::max(s.x, s.z));
}

}  // namespace
