// The object model and the frame: creation steps, routines, destruction, handles, activation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

std::vector<std::string> trace;

// Records its callbacks so the lifecycle order can be checked.
class Recorder : public Component {
public:
    std::string label = "r";
    void start() override { trace.push_back(label + ".start"); }
    void update() override { trace.push_back(label + ".update"); }
    void on_destroy() override { trace.push_back(label + ".destroy"); }
    const char* type_name() const override { return "Recorder"; }
};

// Makes a Recorder from inside its own creation step.
class Spawner : public Component {
public:
    void start() override {
        trace.push_back("spawner.start.begin");
        auto& child = world().create_object("child").add<Recorder>();
        child.label = "child";
        trace.push_back("spawner.start.end");
    }
    const char* type_name() const override { return "Spawner"; }
};

class Waiter : public Component {
public:
    float seconds = 0.2f;
    std::vector<uint64_t> resumed_frames;
    int local_alive = 0;
    Routine wait_loop() {
        struct Guard {
            int& n;
            explicit Guard(int& c) : n(c) { ++n; }
            ~Guard() { --n; }
        } guard{local_alive};
        for (;;) {
            co_await wait_seconds(seconds);
            resumed_frames.push_back(world().time().frame);
        }
    }
    void start() override { start_routine(wait_loop()); }
    const char* type_name() const override { return "Waiter"; }
};

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { trace.clear(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world_.step(1.f / 60.f);
    }
    World world_;
};

TEST_F(WorldTest, CreationStepRunsOnceAfterCreatorReturnedAndBeforeFirstUpdate) {
    world_.create_object("spawner").add<Spawner>();
    auto& r = world_.create_object("a").add<Recorder>();
    r.label = "a";
    EXPECT_TRUE(trace.empty()) << "creation steps wait for the frame";
    frames(2);
    const std::vector<std::string> expected = {"spawner.start.begin", "spawner.start.end", "a.start", "child.start",
                                               "a.update", "child.update", "a.update", "child.update"};
    EXPECT_EQ(trace, expected);
}

TEST_F(WorldTest, RoutineResumesAtFirstFrameAtLeastTheWaitLater) {
    auto& w = world_.create_object("w").add<Waiter>();
    frames(1);  // creation step at frame 1 starts the routine
    frames(36);
    // 0.2 s at 60 frames per second is 12 frames.
    EXPECT_EQ(w.resumed_frames, (std::vector<uint64_t>{13, 25, 37}));
}

TEST_F(WorldTest, RoutineWaitsAreRoundedUpToWholeFrames) {
    auto& w = world_.create_object("w").add<Waiter>();
    w.seconds = 0.05f;  // 3 frames exactly
    frames(1);
    frames(7);
    EXPECT_EQ(w.resumed_frames, (std::vector<uint64_t>{4, 7}));
    w.resumed_frames.clear();
    auto& z = world_.create_object("z").add<Waiter>();
    z.seconds = 0.f;    // a zero wait still yields until the next frame
    frames(3);
    EXPECT_EQ(z.resumed_frames, (std::vector<uint64_t>{10, 11}));
}

TEST_F(WorldTest, DeactivationEndsRoutinesAndReleasesTheirLocals) {
    auto& parent = world_.create_object("parent");
    auto& w = world_.create_object("w", &parent).add<Waiter>();
    frames(1);
    EXPECT_EQ(w.local_alive, 1);
    parent.set_active(false);
    EXPECT_EQ(w.local_alive, 0) << "the coroutine frame is destroyed with the deactivation";
    frames(30);
    EXPECT_TRUE(w.resumed_frames.empty());
    parent.set_active(true);
    frames(30);
    EXPECT_TRUE(w.resumed_frames.empty()) << "reactivation does not restart ended routines";
}

TEST_F(WorldTest, InactiveObjectsGetNoCallbacksAndStartWhenActivated) {
    auto& o = world_.create_object("o");
    o.set_active(false);
    o.add<Recorder>();
    frames(3);
    EXPECT_TRUE(trace.empty());
    o.set_active(true);
    frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"r.start", "r.update"}));
}

TEST_F(WorldTest, DestroyAfterDelayHappensAtEndOfFirstFrameAtLeastThatLate) {
    auto& parent = world_.create_object("parent");
    auto& kid = world_.create_object("kid", &parent);
    kid.add<Recorder>().label = "kid";
    parent.add<Recorder>().label = "parent";
    const ObjectRef pref = parent.ref(), kref = kid.ref();
    frames(1);
    world_.destroy(parent, 0.1f);  // 6 frames
    trace.clear();
    frames(5);
    ASSERT_TRUE(pref.get());
    frames(1);
    EXPECT_FALSE(pref.get());
    EXPECT_FALSE(kref.get());
    // The frame's updates ran, then the children went first.
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace[trace.size() - 2], "kid.destroy");
    EXPECT_EQ(trace.back(), "parent.destroy");
}

TEST_F(WorldTest, HandlesReadNullAfterDestructionEvenWhenTheSlotIsReused) {
    auto& a = world_.create_object("a");
    auto& rec = a.add<Recorder>();
    const ObjectRef ref = a.ref();
    const ComponentRef<Recorder> cref(&rec);
    world_.destroy(a);
    frames(1);
    EXPECT_FALSE(ref.get());
    EXPECT_FALSE(cref.get());
    auto& b = world_.create_object("b");
    auto& rec2 = b.add<Recorder>();
    EXPECT_EQ(b.ref().index, ref.index) << "slot reused";
    EXPECT_FALSE(ref.get()) << "an old handle never reaches the new object";
    EXPECT_FALSE(cref.get());
    EXPECT_EQ(ComponentRef<Recorder>(&rec2).get(), &rec2);
    EXPECT_FALSE(ObjectRef{}.get());
}

// Handles know the world that issued them: a static ref kept past its scene's world never
// reaches an unrelated object of the next world, whose slots start over at the same numbers.
TEST(WorldHandles, HandleOfADestroyedWorldReadsNullInANewWorldThatReusesTheSlot) {
    ObjectRef old_object;
    ComponentRef<Recorder> old_component;
    {
        World first;
        Object& o = first.create_object("first");
        old_object = o.ref();
        old_component = &o.add<Recorder>();
        ASSERT_EQ(old_object.get(), &o);
    }
    World second;
    Object& o = second.create_object("second");
    auto& r = o.add<Recorder>();
    ASSERT_EQ(o.ref().index, old_object.index) << "the new world hands out the same slot";
    ASSERT_EQ(o.ref().generation, old_object.generation);
    ASSERT_EQ(r.id().index, old_component.id.index);
    EXPECT_EQ(old_object.get(), nullptr);
    EXPECT_EQ(second.resolve(old_object), nullptr);
    EXPECT_EQ(old_component.get(), nullptr);
    EXPECT_EQ(o.ref().get(), &o);
}

TEST(WorldHandles, AHandleOfWorldAResolvesThroughAEvenWhileBLivesButAskingBIsAMixUp) {
    World a;
    const ObjectRef ref = a.create_object("in a").ref();
    World b;
    b.create_object("in b");
    // Asking a live world's handle in another world is a mix-up: debug builds stop on it.
    EXPECT_DEBUG_DEATH(EXPECT_EQ(b.resolve(ref), nullptr), "did not issue it");
    EXPECT_EQ(ref.get(), a.resolve(ref));
    EXPECT_EQ(ref.get()->name, "in a");
}

TEST_F(WorldTest, LookupByTagNameAndType) {
    auto& a = world_.create_object("a");
    auto& b = world_.create_object("b");
    auto& c = world_.create_object("c", &b);
    auto& d = world_.create_object("d", &c);
    a.tag = b.tag = d.tag = "nav";
    world_.create_object("e").tag = "nav";
    world_.all_objects().back()->set_active(false);
    EXPECT_EQ(world_.find_with_tag("nav"), (std::vector<Object*>{&a, &b, &d}));
    EXPECT_EQ(b.child("c"), &c);
    EXPECT_EQ(b.child("d"), nullptr);
    EXPECT_EQ(b.find_in_children("d"), &d);
    auto& r = d.add<Recorder>();
    EXPECT_EQ(b.get_in_children<Recorder>(), &r);
    EXPECT_EQ(world_.find_first<Recorder>(), &r);
    c.set_active(false);
    EXPECT_EQ(world_.find_first<Recorder>(), nullptr);
}

TEST_F(WorldTest, TagIndexFollowsRetagsAndDestructionInCreationOrder) {
    std::vector<Object*> objects;
    for (const char* name : {"a", "b", "c", "d"}) objects.push_back(&world_.create_object(name));
    Object &a = *objects[0], &b = *objects[1], &c = *objects[2], &d = *objects[3];
    d.tag = "nav";
    b.tag = "nav";
    a.tag = "nav";
    c.tag = "wall";
    std::vector<Object*> found{&c, &c, &c};  // the caller's buffer is refilled, not appended to
    world_.find_with_tag("nav", found);
    EXPECT_EQ(found, (std::vector<Object*>{&a, &b, &d})) << "creation order, whatever the tagging order";
    b.tag = "wall";
    b.tag = "nav";  // away and back: listed once, in its place
    c.tag = "nav";
    EXPECT_EQ(world_.find_with_tag("nav"), (std::vector<Object*>{&a, &b, &c, &d}));
    EXPECT_TRUE(world_.find_with_tag("wall").empty());
    world_.destroy(b);
    frames(1);
    EXPECT_EQ(world_.find_with_tag("nav"), (std::vector<Object*>{&a, &c, &d}));
    EXPECT_TRUE(world_.find_with_tag("").empty());
    // Many leaving one by one (a trail fading) keeps the rest, in order.
    std::vector<Object*> tail;
    for (int i = 0; i < 200; ++i) {
        tail.push_back(&world_.create_object("seg"));
        tail.back()->tag = "tail";
    }
    for (int i = 0; i < 200; i += 2) world_.destroy(*tail[i]);
    frames(1);
    world_.find_with_tag("tail", found);
    ASSERT_EQ(found.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(found[i], tail[2 * i + 1]);
}

class Base : public Component {
public:
    const char* type_name() const override { return "Base"; }
};
class Derived : public Base {
public:
    const char* type_name() const override { return "Derived"; }
};

TEST_F(WorldTest, FindFirstAndGetAgreeOnSubclasses) {
    auto& first = world_.create_object("first");
    auto& derived = first.add<Derived>();
    auto& second = world_.create_object("second");
    auto& base = second.add<Base>();
    EXPECT_EQ(first.get<Base>(), &derived);
    EXPECT_EQ(world_.find_first<Base>(), &derived) << "a subclass counts, as for get<T>";
    EXPECT_EQ(world_.find_first<Derived>(), &derived);
    first.set_active(false);
    EXPECT_EQ(world_.find_first<Base>(), &base);
    EXPECT_EQ(world_.find_first<Derived>(), nullptr);
    first.set_active(true);
    EXPECT_EQ(world_.find_first<Base>(), &derived);
}

// Routines due in one frame resume in start order, whatever their wake times were.
class Sleeper : public Component {
public:
    std::vector<float> waits;
    Routine sleep(float s, int n) {
        co_await wait_seconds(s);
        trace.push_back("sleeper" + std::to_string(n));
    }
    void start() override {
        for (std::size_t i = 0; i < waits.size(); ++i) start_routine(sleep(waits[i], int(i)));
    }
    const char* type_name() const override { return "Sleeper"; }
};

TEST_F(WorldTest, RoutinesDueTogetherResumeInStartOrderAndDestructionsInRequestOrder) {
    world_.create_object("s").add<Sleeper>().waits = {0.3f, 0.1f, 0.2f, 0.05f};
    frames(1);
    auto& late = world_.create_object("late").add<Recorder>();
    late.label = "late";
    auto& early = world_.create_object("early").add<Recorder>();
    early.label = "early";
    world_.destroy(late.object(), 0.3f);
    world_.destroy(early.object(), 0.1f);
    frames(1);
    trace.clear();
    world_.step(0.5f);
    const std::vector<std::string> expected = {"late.update", "early.update", "sleeper0", "sleeper1", "sleeper2",
                                               "sleeper3", "late.destroy", "early.destroy"};
    EXPECT_EQ(trace, expected);
}

// Waits of both kinds (a frame, or seconds, zero included), and a routine started from update():
// whatever queue each wait went through, the routines due in a frame resume in start order.
class MixedWaiter : public Component {
public:
    struct Wait {
        bool frame;      // next_frame(), else wait_seconds(seconds)
        float seconds;
    };
    Routine run(int n, std::vector<Wait> waits) {
        for (const Wait& w : waits) {
            if (w.frame)
                co_await next_frame();
            else
                co_await wait_seconds(w.seconds);
            trace.push_back("r" + std::to_string(n) + "@" + std::to_string(world().time().frame));
        }
    }
    void start() override {
        start_routine(run(0, {{true, 0.f}, {true, 0.f}, {true, 0.f}}));
        start_routine(run(1, {{false, 0.03f}, {true, 0.f}}));
        start_routine(run(2, {{true, 0.f}, {false, 0.f}, {true, 0.f}}));
    }
    void update() override {
        if (!started_late_) start_routine(run(3, {{true, 0.f}, {true, 0.f}}));
        started_late_ = true;
    }
    const char* type_name() const override { return "MixedWaiter"; }

private:
    bool started_late_ = false;
};

TEST_F(WorldTest, RoutinesWaitingForAFrameOrForSecondsResumeInStartOrder) {
    world_.create_object("m").add<MixedWaiter>();
    frames(5);
    const std::vector<std::string> expected = {"r0@2", "r2@2", "r3@2", "r0@3", "r1@3", "r2@3",
                                               "r3@3", "r0@4", "r1@4", "r2@4"};
    EXPECT_EQ(trace, expected);
}

TEST_F(WorldTest, MissingTemplateIsLoggedAndEmpty) {
    LogCapture log;
    Template t = world_.resources().load("Nothing/Here");
    EXPECT_FALSE(t);
    EXPECT_EQ(world_.instantiate(t, Vec3(1.f), identity_rotation()), nullptr);
    EXPECT_TRUE(log.contains("template not found: Nothing/Here"));
}

TEST_F(WorldTest, TemplatesBuildFreshTreesAtAPlacement) {
    world_.resources().add_template("T/Box", [](World& w) -> Object& {
        auto& root = w.create_object("Box");
        w.create_object("Lid", &root).transform().set_local_position({0.f, 1.f, 0.f});
        return root;
    });
    const Template t = world_.resources().load("T/Box");
    Object* one = world_.instantiate(t, {5.f, 0.f, 0.f}, euler_degrees(0.f, 90.f, 0.f));
    Object* two = world_.instantiate(t, {0.f, 0.f, 0.f}, identity_rotation());
    ASSERT_TRUE(one && two);
    EXPECT_NE(one, two);
    const Vec3 lid = one->child("Lid")->transform().position();
    EXPECT_NEAR(lid.x, 5.f, 1e-5f);
    EXPECT_NEAR(lid.y, 1.f, 1e-5f);
}

}  // namespace
