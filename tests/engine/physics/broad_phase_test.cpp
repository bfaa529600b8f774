/*
 * Checks the broad phase by running it beside a brute-force model that tests every box against
 * every other, under random adds, moves and removals at several cell sizes. Both sides get the
 * same changes, then queries and moved pairs are compared as sets of slot indices. Visiting the
 * moved pairs also ends a step: it clears the moved flags, so the model's flags are cleared at the
 * same point. Smaller tests with hand-worked boxes cover repeated visits, reused slots and extreme
 * coordinates.
 */
#include "engine/physics/broad_phase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace engine {
namespace {

// What the broad phase must agree with: every live proxy, tested against everything.
struct Model {
    struct Entry {
        ProxyId id;
        Aabb bounds;
        // A proxy just added counts as moved, so its first pairs are reported without a call to
        // move().
        bool moved = true;
    };
    std::vector<Entry> live;

    // Slot indices are enough to tell live proxies apart, since a slot is reused only after its
    // proxy was removed.
    std::set<uint32_t> query(const Aabb& box) const {
        std::set<uint32_t> hits;
        for (const Entry& e : live)
            if (overlaps(box, e.bounds)) hits.insert(e.id.index);
        return hits;
    }
    // Starting j after i visits each pair once, and a pair counts if at least one side moved. The
    // lower index is stored first so that the order in which the broad phase names the two does
    // not matter.
    std::set<std::pair<uint32_t, uint32_t>> moved_pairs() const {
        std::set<std::pair<uint32_t, uint32_t>> pairs;
        for (size_t i = 0; i < live.size(); ++i)
            for (size_t j = i + 1; j < live.size(); ++j)
                if ((live[i].moved || live[j].moved) && overlaps(live[i].bounds, live[j].bounds))
                    pairs.insert(std::minmax(live[i].id.index, live[j].id.index));
        return pairs;
    }
};

// Coordinates on a half-unit lattice so that many boxes touch exactly on cell borders, around the
// origin so that negative cells are exercised, with a few boxes spanning many cells or huge.
class RandomBoxes {
public:
    explicit RandomBoxes(unsigned seed) : rng_(seed) {}

    Aabb box() {
        const float x = lattice(-60.f, 60.f), z = lattice(-60.f, 60.f), y = lattice(-2.f, 2.f);
        const float size = pick_size();
        // The size may be varied by -0.5 from 0, which would put the maximum below the minimum.
        // Clamping at 0 gives a box without width instead, a valid case that is tested too.
        const float sx = std::max(0.f, size + lattice(-0.5f, 0.5f));
        const float sz = std::max(0.f, size + lattice(-0.5f, 0.5f));
        return {{x, y, z}, {x + sx, y + lattice(0.f, 3.f), z + sz}};
    }
    // Both ends of the distribution are included, so the result runs from 0 to n - 1 and n must be
    // at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

private:
    // Draws a whole number between twice the limits and halves it. For 0 to 1.5 that gives 0, 0.5,
    // 1 or 1.5, all exact in a float, so touching boxes really share the same value.
    float lattice(float lo, float hi) {
        return 0.5f * float(std::uniform_int_distribution<int>(int(lo * 2), int(hi * 2))(rng_));
    }
    float pick_size() {
        const int roll = below(100);
        if (roll < 80) return lattice(0.f, 1.5f);  // runners and trail segments
        if (roll < 95) return lattice(2.f, 12.f);  // sensors spanning several cells
        return lattice(20.f, 150.f);               // arena-wide volumes
    }
    std::mt19937 rng_;
};

void expect_query_matches(const BroadPhase& bp, const Model& model, const Aabb& box) {
    // Hits go into a vector first because a set would silently swallow duplicates. A box spanning
    // several cells could be found once per cell, and the size comparison catches that.
    std::vector<uint32_t> got;
    bp.query(box, [&](ProxyId id) { got.push_back(id.index); });
    const std::set<uint32_t> unique(got.begin(), got.end());
    EXPECT_EQ(unique.size(), got.size()) << "a proxy was visited twice";
    EXPECT_EQ(unique, model.query(box));
}

void expect_pairs_match(BroadPhase& bp, Model& model) {
    // The expected pairs must be taken before the model's flags are cleared below. The callback
    // also relies on moved() still being true during the visit; the flags may only drop once it is
    // over.
    const auto expected = model.moved_pairs();
    std::vector<std::pair<uint32_t, uint32_t>> got;
    bp.for_each_moved_pair([&](ProxyId a, ProxyId b) {
        EXPECT_TRUE(bp.moved(a)) << "the first proxy of a pair must be one that moved";
        got.push_back(std::minmax(a.index, b.index));
    });
    const std::set<std::pair<uint32_t, uint32_t>> unique(got.begin(), got.end());
    EXPECT_EQ(unique.size(), got.size()) << "a pair was visited twice";
    EXPECT_EQ(unique, expected);
    for (Model::Entry& e : model.live) {
        e.moved = false;
        EXPECT_FALSE(bp.moved(e.id));
    }
}

class BroadPhaseRandom : public ::testing::TestWithParam<float> {};

TEST_P(BroadPhaseRandom, QueriesAndPairsMatchBruteForceThroughAddMoveRemove) {
    BroadPhase bp(GetParam());
    Model model;
    // The cell size goes into the seed, 1239 for 0.5 and 1734 for 50, so each size runs its own
    // sequence of boxes and repeats it on every run.
    RandomBoxes rnd(1234u + unsigned(GetParam() * 10));
    for (uint32_t i = 0; i < 600; ++i) {
        const Aabb b = rnd.box();
        model.live.push_back({bp.add(b, i), b});
    }
    expect_pairs_match(bp, model);

    for (int step = 0; step < 40; ++step) {
        // A few movers, a mover that grows past the grid and back, births and deaths, like a match.
        for (int k = 0; k < 25; ++k) {
            // The same entry may be drawn more than once, in which case its last box counts. The
            // reference stays good because the list does not change length in this loop.
            Model::Entry& e = model.live[size_t(rnd.below(int(model.live.size())))];
            e.bounds = rnd.box();
            e.moved = true;
            bp.move(e.id, e.bounds);
        }
        for (int k = 0; k < 10; ++k) {
            const size_t at = size_t(rnd.below(int(model.live.size())));
            // The id has to be used before its entry is erased. The proxy may have moved in this
            // very step, and then its pairs must vanish with it.
            bp.remove(model.live[at].id);
            model.live.erase(model.live.begin() + std::ptrdiff_t(at));
        }
        for (int k = 0; k < 10; ++k) {
            const Aabb b = rnd.box();
            model.live.push_back({bp.add(b, uint32_t(1000 + step * 10 + k)), b});
        }
        ASSERT_EQ(bp.size(), model.live.size());
        // Queries come before the pairs are visited, so they must already see this step's moves,
        // adds and removals rather than wait for the visit to bring them up to date.
        for (int q = 0; q < 10; ++q) expect_query_matches(bp, model, rnd.box());
        expect_pairs_match(bp, model);
    }
    for (const Model::Entry& e : model.live) EXPECT_EQ(bp.bounds(e.id).min, e.bounds.min);
}

// 50 crowds a hundred proxies into a cell, past what a cell holds by itself.
INSTANTIATE_TEST_SUITE_P(CellSizes, BroadPhaseRandom, ::testing::Values(0.5f, 1.f, 2.f, 7.f, 50.f));

TEST(BroadPhase, StillPairsAreNeverReportedAgain) {
    BroadPhase bp;
    std::vector<ProxyId> still;
    for (int i = 0; i < 50; ++i) {
        const float x = float(i) * 0.5f;  // a chain of overlapping segments
        still.push_back(bp.add({{x, 0.f, 0.f}, {x + 1.f, 1.f, 1.f}}, uint32_t(i)));
    }
    int first = 0;
    bp.for_each_moved_pair([&](ProxyId, ProxyId) { ++first; });
    // Segment i covers 0.5i to 0.5i + 1. It overlaps the next one by half a unit and touches the
    // one after at a single x, and touching counts as overlap, which makes 49 and 48 pairs.
    EXPECT_EQ(first, 49 + 48);  // neighbours one and two apart along the chain

    const ProxyId runner = bp.add({{100.f, 0.f, 100.f}, {101.f, 1.f, 101.f}}, 99);
    bp.for_each_moved_pair([&](ProxyId, ProxyId) { ADD_FAILURE() << "nothing moved near anything"; });

    // A runner crossing the chain meets the segments it touches and nothing else.
    bp.move(runner, {{10.2f, 0.f, 0.5f}, {10.4f, 1.f, 0.7f}});
    std::set<uint32_t> met;
    bp.for_each_moved_pair([&](ProxyId a, ProxyId b) {
        EXPECT_EQ(a, runner);
        met.insert(bp.user_data(b));
    });
    EXPECT_EQ(met, (std::set<uint32_t>{19, 20}));
    bp.for_each_moved_pair([&](ProxyId, ProxyId) { ADD_FAILURE() << "the runner did not move again"; });
}

TEST(BroadPhase, PairsOfTwoMoversAndOfLargeVolumesAreVisitedOnce) {
    struct Case {
        const char* name;
        Aabb a, b;
    };
    const Case cases[] = {
        {"small in one cell", {{0.2f, 0.f, 0.2f}, {0.8f, 1.f, 0.8f}}, {{0.5f, 0.f, 0.5f}, {1.f, 1.f, 1.f}}},
        {"touching on a cell border", {{0.f, 0.f, 0.f}, {2.f, 1.f, 1.f}}, {{2.f, 0.f, 0.f}, {3.f, 1.f, 1.f}}},
        {"both spanning cells", {{-3.f, 0.f, -3.f}, {3.f, 1.f, 3.f}}, {{-1.f, 0.f, -1.f}, {5.f, 1.f, 5.f}}},
        {"large and small", {{-500.f, -1.f, -500.f}, {500.f, 9.f, 500.f}}, {{7.f, 0.f, -9.f}, {8.f, 1.f, -8.f}}},
        {"two large", {{-500.f, 0.f, -500.f}, {500.f, 1.f, 500.f}}, {{0.f, 0.f, 0.f}, {900.f, 1.f, 900.f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BroadPhase bp;
        const ProxyId a = bp.add(c.a, 1);
        const ProxyId b = bp.add(c.b, 2);
        for (int round = 0; round < 3; ++round) {  // added; both moved; only b moved
            int seen = 0;
            bp.for_each_moved_pair([&](ProxyId p, ProxyId q) {
                ++seen;
                EXPECT_TRUE((p == a && q == b) || (p == b && q == a));
            });
            EXPECT_EQ(seen, 1);
            // The proxies are moved to the boxes they already have, which must still count as a
            // move. After round 0 both are moved and after round 1 only b is, and the pair has to
            // appear exactly once each time.
            if (round == 0) bp.move(a, c.a);
            bp.move(b, c.b);
        }
    }
}

TEST(BroadPhase, RemovedIdsGoStaleAndSlotsAreReusedSafely) {
    BroadPhase bp;
    const Aabb box{{0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}};
    const ProxyId first = bp.add(box, 7);
    const ProxyId other = bp.add(box, 8);
    EXPECT_TRUE(first);
    EXPECT_FALSE(ProxyId{});
    EXPECT_FALSE(bp.contains(ProxyId{}));
    EXPECT_EQ(bp.user_data(first), 7u);

    bp.remove(first);  // removed in the step it was added: its pair with `other` must not appear
    EXPECT_FALSE(bp.contains(first));
    EXPECT_FALSE(bp.moved(first));
    bp.for_each_moved_pair([&](ProxyId, ProxyId) { ADD_FAILURE() << "pair with a removed proxy"; });

    // The freed slot is taken by the next add, so the index matches while the id as a whole
    // differs. The old id must stay unknown although its slot is in use again.
    const ProxyId reused = bp.add({{5.f, 0.f, 5.f}, {6.f, 1.f, 6.f}}, 9);
    EXPECT_EQ(reused.index, first.index);
    EXPECT_NE(reused, first);
    EXPECT_FALSE(bp.contains(first));
    EXPECT_EQ(bp.user_data(reused), 9u);
    EXPECT_EQ(bp.size(), 2u);

    // The old slot's grid cell was left: a query there finds only the proxy still in it.
    std::vector<ProxyId> hits;
    bp.query(box, [&](ProxyId id) { hits.push_back(id); });
    EXPECT_EQ(hits, std::vector<ProxyId>{other});
    bp.for_each_moved_pair([&](ProxyId, ProxyId) { ADD_FAILURE() << "they are apart"; });

    // Earlier visits cleared the flag of `other`, so this is the only mover and has to be named
    // first in the pair.
    bp.move(reused, box);
    std::vector<std::pair<ProxyId, ProxyId>> pairs;
    bp.for_each_moved_pair([&](ProxyId a, ProxyId b) { pairs.emplace_back(a, b); });
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].first, reused);
    EXPECT_EQ(pairs[0].second, other);
}

TEST(BroadPhase, FarApartAndExtremeCoordinatesStayExact) {
    BroadPhase bp;
    // Floats still hold whole numbers exactly at 1e7, so these boxes really are one unit wide. The
    // third box is a single point in x and z at values beyond a 64-bit integer, where a plain cast
    // to a cell number would be undefined.
    const Aabb far_pos{{1e7f, 0.f, 1e7f}, {1e7f + 1.f, 1.f, 1e7f + 1.f}};
    const Aabb far_neg{{-1e7f - 1.f, 0.f, -1e7f - 1.f}, {-1e7f, 1.f, -1e7f}};
    const Aabb beyond{{-1e30f, 0.f, 2e30f}, {-1e30f, 1.f, 2e30f}};
    const ProxyId p = bp.add(far_pos, 1);
    const ProxyId n = bp.add(far_neg, 2);
    const ProxyId b = bp.add(beyond, 3);
    for (const auto& [box, id] : {std::pair{far_pos, p}, std::pair{far_neg, n}, std::pair{beyond, b}}) {
        std::vector<ProxyId> hits;
        bp.query(box, [&](ProxyId h) { hits.push_back(h); });
        // Comparing whole vectors demands that each box finds its own proxy, once, and neither of
        // the others.
        EXPECT_EQ(hits, std::vector<ProxyId>{id});
    }
    bp.for_each_moved_pair([&](ProxyId, ProxyId) { ADD_FAILURE() << "none of them overlap"; });
}

}  // namespace
}  // namespace engine
