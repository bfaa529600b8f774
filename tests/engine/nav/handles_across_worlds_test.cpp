// Handles of every kind resolve through the world that issued them: never through whichever world
// is alive or was made last. Worlds die in either order; a handle of a dead world reads null (or
// stops nothing), even once a new world has handed out the same slots again.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/world.h"
#include "engine/nav/nav_world.h"

using namespace engine;

namespace {

// Counts the frames its routine ran.
class Ticker : public Component {
public:
    int ticks = 0;
    RoutineHandle routine;
    void start() override { routine = start_routine(count()); }
    Routine count() {
        for (;;) {
            ++ticks;
            co_await next_frame();
        }
    }
    const char* type_name() const override { return "Ticker"; }
};

std::shared_ptr<NavMesh> floor_mesh() {
    NavMeshInput in;
    in.ground.push_back(NavBox{{0.f, -0.5f, 0.f}, {20.f, 1.f, 20.f}, 0.f});
    auto mesh = build_nav_mesh(in);
    EXPECT_TRUE(mesh) << mesh.error;
    return mesh.value.value_or(nullptr);
}

// One world with one of everything, and the handles to it.
struct Populated {
    std::unique_ptr<World> world = std::make_unique<World>();
    ObjectRef object;
    ComponentRef<Ticker> ticker;
    ComponentRef<NavAgent> agent;
    RoutineHandle routine;

    explicit Populated(const std::shared_ptr<NavMesh>& mesh) {
        world->system<NavWorld>().set_mesh(mesh);
        Object& o = world->create_object("runner");
        object = o.ref();
        ticker = &o.add<Ticker>();
        agent = &o.add<NavAgent>();
        agent->set_destination({5.f, 0.f, 5.f});
        world->step(1.f / 60.f);
        routine = ticker->routine;
    }
    int ticks_over(int frames) {
        const int before = ticker->ticks;
        for (int i = 0; i < frames; ++i) world->step(1.f / 60.f);
        return ticker->ticks - before;
    }
    // Every handle reads this world's own targets, and its routine still runs.
    void expect_live(const char* label) {
        ASSERT_NE(object.get(), nullptr) << label;
        EXPECT_EQ(object.get(), world->find("runner")) << label;
        ASSERT_NE(ticker.get(), nullptr) << label;
        EXPECT_EQ(&ticker->object(), object.get()) << label;
        ASSERT_NE(agent.get(), nullptr) << label;
        EXPECT_TRUE(agent->has_agent()) << label;
        EXPECT_EQ(ticks_over(3), 3) << label;
    }
    void expect_dead(const char* label) const {
        EXPECT_EQ(object.get(), nullptr) << label;
        EXPECT_EQ(ticker.get(), nullptr) << label;
        EXPECT_EQ(agent.get(), nullptr) << label;
    }
};

TEST(HandlesAcrossWorlds, EveryKindResolvesThroughItsOwnWorldWhateverOrderWorldsDieIn) {
    const std::shared_ptr<NavMesh> mesh = floor_mesh();
    ASSERT_TRUE(mesh);
    const struct {
        const char* order;
        bool first_dies_first;   // A-B: the older world ends first; B-A: the newer one does
    } cases[] = {{"A-B", true}, {"B-A", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        Populated a(mesh), b(mesh);
        ASSERT_EQ(a.object.index, b.object.index) << "both worlds hand out the same slots";
        ASSERT_EQ(a.routine.id, b.routine.id) << "... and the same routine numbers";
        a.expect_live("A beside a live B");
        b.expect_live("B beside a live A");

        // Stopping a live other world's routine by its handle stops that one, not ours.
        b.ticker->stop_routine(a.routine);
        EXPECT_EQ(a.ticks_over(2), 0);
        EXPECT_EQ(b.ticks_over(2), 2);
        a.routine = a.ticker->routine = a.ticker->start_routine(a.ticker->count());

        Populated& gone = c.first_dies_first ? a : b;
        Populated& kept = c.first_dies_first ? b : a;
        gone.world.reset();
        gone.expect_dead("the dead world's handles");
        kept.expect_live("the surviving world");

        // A new world reuses the dead one's slots and routine numbers: the old handles reach none.
        Populated later(mesh);
        ASSERT_EQ(later.object.index, gone.object.index);
        gone.expect_dead("the dead world's handles beside a new world");
        later.ticker->stop_routine(gone.routine);
        later.expect_live("the new world, after a dead world's routine handle was stopped");
        kept.expect_live("the surviving world beside the new one");

        kept.world.reset();
        kept.expect_dead("the second world's handles once it died too");
        later.expect_live("the new world, alone");
    }
}

}  // namespace
