/*
 * Checks the static state that GAME_SUPER keeps for a match: the player records, the nav and start
 * points with their cursors, and the pool of colours. That state outlives a test, so the fixture
 * resets it with Class_Init() before each one. A record has to be registered with ADD_Info()
 * before scores, followers or a material can reach it by name. Clear_Info() is the narrower reset:
 * it empties the records and refills the colours but leaves points, cursors and Play_YN alone. The
 * last test reads the records back as JSON.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "match/GAME_SUPER.h"
#include "match/registry_state.h"

namespace {

using engine::ObjectRef;

// Stand-ins for scene objects: element i is ObjectRef{i + 1, 7}, never null.
std::vector<ObjectRef> points(int count) {
    std::vector<ObjectRef> refs;
    for (int i = 0; i < count; ++i) refs.push_back(ObjectRef{uint32_t(i) + 1, 7});
    return refs;
}

// Which element of points() a handed-out point is; -1 for the null point.
int element_of(ObjectRef ref) { return ref == ObjectRef{} ? -1 : int(ref.index) - 1; }

// The full pool in its starting order, which the tests compare with the pool after a reset.
std::vector<int32_t> one_to_twenty() {
    std::vector<int32_t> all(20);
    std::iota(all.begin(), all.end(), 1);
    return all;
}

// Alpha is fixed at 1, which is the fourth number of a colour in the state dump.
engine::MaterialRef material(float r, float g, float b) {
    auto mat = std::make_shared<engine::Material>();
    mat->color = {r, g, b, 1.f};
    return mat;
}

std::vector<std::string> names_in_order() {
    std::vector<std::string> names;
    for (const auto& info : GAME_SUPER::Get_List().records()) names.push_back(info->Player_Name);
    return names;
}

class Registry : public ::testing::Test {
protected:
    void SetUp() override { GAME_SUPER::Class_Init(); }
};

// Dirties every part of the state before the second Class_Init(), so anything it failed to reset
// would show in the checks.
TEST_F(Registry, StartsEmptyAfterClassInitialisation) {
    GAME_SUPER::ADD_Info("Abel");
    GAME_SUPER::Play_YN = true;
    GAME_SUPER::Set_nav(points(3));
    GAME_SUPER::Set_start(points(3));
    GAME_SUPER::Get_nav_Pos();
    GAME_SUPER::Get_start_Pos();
    GAME_SUPER::Get_Color();
    GAME_SUPER::Class_Init();

    EXPECT_TRUE(GAME_SUPER::Get_List().empty());
    EXPECT_FALSE(GAME_SUPER::Play_YN);
    EXPECT_TRUE(GAME_SUPER::nav_points().empty());
    EXPECT_TRUE(GAME_SUPER::start_points().empty());
    EXPECT_EQ(GAME_SUPER::nav_cursor(), 0);
    EXPECT_EQ(GAME_SUPER::start_cursor(), 0);
    EXPECT_EQ(GAME_SUPER::color_pool(), one_to_twenty());
    // 99 is the answer for a name without a record. "Abel" had one before the reset and must now
    // get the same answer as a name never added.
    for (const char* name : {"Abel", "", "anyone"}) EXPECT_EQ(GAME_SUPER::Get_Idol_cnt(name), 99);
}

// ---------------------------------------------------------------- cursors

struct CursorCase {
    int point_count;
    std::vector<int> elements;  // returned by calls 1, 2, 3, ... after the hand-over
};

// A cursor starts at 0, moves on one and wraps before it is read, so five points come out as 1, 2,
// 3, 4, 0 and element 0 is handed out last. A single point is returned each time. Each list runs
// past the wrap.
const CursorCase kCursorCases[] = {
    {1, {0, 0, 0, 0}},
    {5, {1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2}},
    {12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1}},
};

TEST_F(Registry, StartCursorAdvancesBeforeUse) {
    for (const CursorCase& c : kCursorCases) {
        // The hand-over also puts the cursor back to 0. The five-point case ends with the cursor
        // at 2, so the twelve-point case can begin at element 1 only because of that reset.
        GAME_SUPER::Set_start(points(c.point_count));
        std::vector<int> got;
        for (std::size_t k = 0; k < c.elements.size(); ++k) {
            got.push_back(element_of(GAME_SUPER::Get_start_Pos()));
        }
        EXPECT_EQ(got, c.elements) << c.point_count << " start points";
        EXPECT_EQ(GAME_SUPER::nav_cursor(), 0) << "the start cursor moved the nav cursor";
    }
}

TEST_F(Registry, NavCursorAdvancesBeforeUse) {
    for (const CursorCase& c : kCursorCases) {
        // Set_nav() resets the nav cursor in the same way, so each case again begins at element 1.
        GAME_SUPER::Set_nav(points(c.point_count));
        std::vector<int> got;
        for (std::size_t k = 0; k < c.elements.size(); ++k) {
            got.push_back(element_of(GAME_SUPER::Get_nav_Pos()));
        }
        EXPECT_EQ(got, c.elements) << c.point_count << " nav points";
        EXPECT_EQ(GAME_SUPER::start_cursor(), 0) << "the nav cursor moved the start cursor";
    }
}

TEST_F(Registry, SetNavResetsTheStartCursorButSetStartLeavesTheNavCursor) {
    GAME_SUPER::Set_nav(points(6));
    GAME_SUPER::Set_start(points(6));
    for (int i = 0; i < 3; ++i) GAME_SUPER::Get_start_Pos();
    for (int i = 0; i < 2; ++i) GAME_SUPER::Get_nav_Pos();

    // At this point the start cursor is at 3 and the nav cursor at 2. Handing over start points
    // leaves the nav cursor at 2, so the next nav point is element 3.
    GAME_SUPER::Set_start(points(6));
    EXPECT_EQ(element_of(GAME_SUPER::Get_nav_Pos()), 3);
    for (int i = 0; i < 3; ++i) GAME_SUPER::Get_start_Pos();

    // Both cursors stand at 3 here and both go back to 0, so each next call gives element 1.
    // Without the reset the start call would give element 4, and the nav call would wrap to 0
    // among four points.
    GAME_SUPER::Set_nav(points(4));
    EXPECT_EQ(element_of(GAME_SUPER::Get_start_Pos()), 1);
    EXPECT_EQ(element_of(GAME_SUPER::Get_nav_Pos()), 1);
}

TEST_F(Registry, CursorsOnEmptyArraysHandOutTheNullPoint) {
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(GAME_SUPER::Get_start_Pos(), ObjectRef{});
        EXPECT_EQ(GAME_SUPER::Get_nav_Pos(), ObjectRef{});
    }
    GAME_SUPER::Set_start(points(3));
    GAME_SUPER::Get_start_Pos();
    // The cursor is at 1 when the empty array arrives. It must return to 0 and stay there, even
    // after another call.
    GAME_SUPER::Set_start({});
    EXPECT_EQ(GAME_SUPER::Get_start_Pos(), ObjectRef{});
    EXPECT_EQ(GAME_SUPER::start_cursor(), 0);
}

// ---------------------------------------------------------------- colour pool

TEST_F(Registry, TwentyDrawsDealEachColourOnceAndKeepTheRestInOrder) {
    for (uint64_t seed : {1u, 2u, 99u, 12345u}) {
        engine::Random::seed(seed);
        // Refills the pool emptied by the previous seed; seeding alone doesn't touch it.
        GAME_SUPER::Clear_Info();
        std::vector<int32_t> remaining = one_to_twenty();
        std::vector<int32_t> drawn;
        for (int draw = 0; draw < 20; ++draw) {
            const int32_t color = GAME_SUPER::Get_Color();
            drawn.push_back(color);
            // Erasing by value keeps the others in order, which the pool must match after each
            // draw. A colour dealt twice would erase nothing here, and the two lists would then
            // differ in length.
            remaining.erase(std::remove(remaining.begin(), remaining.end(), color), remaining.end());
            ASSERT_EQ(GAME_SUPER::color_pool(), remaining) << "seed " << seed << " draw " << draw;
        }
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(drawn, one_to_twenty()) << "seed " << seed;
    }
}

// The draw is one uniform index into the pool as it stands, taken from the shared generator.
TEST_F(Registry, ColourDrawTakesTheEntryAtARandomIndex) {
    engine::Random::seed(7);
    std::vector<int32_t> model = one_to_twenty();
    std::vector<int32_t> expected;
    while (!model.empty()) {
        // The upper bound is exclusive and shrinks with the pool, from 20 down to 1.
        const int index = engine::Random::range(0, int(model.size()));
        expected.push_back(model[std::size_t(index)]);
        model.erase(model.begin() + index);
    }
    // The same seed replays the same sequence, so the results agree only if Get_Color() makes the
    // same generator calls as the model. An extra call or a different range would shift the later
    // draws.
    engine::Random::seed(7);
    std::vector<int32_t> got;
    for (int draw = 0; draw < 20; ++draw) got.push_back(GAME_SUPER::Get_Color());
    EXPECT_EQ(got, expected);
}

TEST_F(Registry, DrawingFromAnEmptyPoolStillYieldsAColourUntilTheNextClearing) {
    for (int draw = 0; draw < 20; ++draw) GAME_SUPER::Get_Color();
    // Fifty draws from twenty colours must repeat some, so colours are no longer unique once the
    // pool is empty. These draws don't refill it; only the clearing below does.
    for (int extra = 0; extra < 50; ++extra) {
        const int32_t color = GAME_SUPER::Get_Color();
        EXPECT_GE(color, 1);
        EXPECT_LE(color, 20);
        EXPECT_TRUE(GAME_SUPER::color_pool().empty());
    }
    GAME_SUPER::Clear_Info();
    EXPECT_EQ(GAME_SUPER::color_pool(), one_to_twenty());
}

// ---------------------------------------------------------------- records

TEST_F(Registry, ScoresAndFollowersChangeOnlyTheNamedRecord) {
    GAME_SUPER::ADD_Info("Abel");
    GAME_SUPER::ADD_Info("Zoe");
    GAME_SUPER::Plus_Score("Abel");
    GAME_SUPER::Plus_Score("Abel");
    GAME_SUPER::ADD_Idol("Zoe");
    GAME_SUPER::ADD_Idol("Zoe");
    GAME_SUPER::DEL_Idol("Zoe");

    const Player_Info* abel = GAME_SUPER::Get_List().find("Abel");
    const Player_Info* zoe = GAME_SUPER::Get_List().find("Zoe");
    ASSERT_NE(abel, nullptr);
    ASSERT_NE(zoe, nullptr);
    EXPECT_EQ(abel->Player_Name, "Abel");
    // Each Plus_Score() is worth 10, so two calls give 20.
    EXPECT_EQ(abel->Player_Score, 20);
    EXPECT_EQ(abel->Idol_cnt, 0);
    EXPECT_EQ(zoe->Player_Score, 0);
    // Two followers added and one removed.
    EXPECT_EQ(zoe->Idol_cnt, 1);
    EXPECT_EQ(GAME_SUPER::Get_Idol_cnt("Zoe"), 1);
}

// The balance starts at 0 and goes straight to -1 and -2, so code reading it can't take it as a
// count that is never negative.
TEST_F(Registry, FollowerBalanceHasNoLowerBound) {
    GAME_SUPER::ADD_Info("Abel");
    GAME_SUPER::DEL_Idol("Abel");
    EXPECT_EQ(GAME_SUPER::Get_Idol_cnt("Abel"), -1);
    GAME_SUPER::DEL_Idol("Abel");
    EXPECT_EQ(GAME_SUPER::Get_Idol_cnt("Abel"), -2);
}

// Late calls (a death routine finishing after the result) and misspelt names must not create or
// touch records.
TEST_F(Registry, NamesWithoutARecordChangeNothing) {
    GAME_SUPER::ADD_Info("Abel");
    GAME_SUPER::Plus_Score("Abel");
    const auto red = material(1.f, 0.f, 0.f);
    GAME_SUPER::Set_MAT("Abel", red);

    // The first two differ from the registered name only in case or a trailing space: the lookup
    // is exact.
    for (const char* ghost : {"abel", "Abel ", "", "ALL_DIE", "Zoe"}) {
        GAME_SUPER::Plus_Score(ghost);
        GAME_SUPER::ADD_Idol(ghost);
        GAME_SUPER::DEL_Idol(ghost);
        GAME_SUPER::Set_MAT(ghost, material(0.f, 1.f, 0.f));
        EXPECT_EQ(GAME_SUPER::Get_Idol_cnt(ghost), 99) << '"' << ghost << '"';
        // Neither the changes nor the query may insert a record as a side effect, which the size
        // check after the loop confirms as well.
        EXPECT_EQ(GAME_SUPER::Get_List().find(ghost), nullptr) << '"' << ghost << '"';
    }
    ASSERT_EQ(GAME_SUPER::Get_List().size(), 1u);
    const Player_Info* abel = GAME_SUPER::Get_List().find("Abel");
    EXPECT_EQ(abel->Player_Score, 10);
    EXPECT_EQ(abel->Idol_cnt, 0);
    EXPECT_EQ(abel->Player_Mat, red);
}

// The empty name is ignored in the test above only because it has no record there; once
// registered, it collects score and followers.
TEST_F(Registry, TheEmptyNameIsAKeyLikeAnyOther) {
    GAME_SUPER::ADD_Info("");
    GAME_SUPER::Plus_Score("");
    GAME_SUPER::ADD_Idol("");
    ASSERT_NE(GAME_SUPER::Get_List().find(""), nullptr);
    EXPECT_EQ(GAME_SUPER::Get_List().find("")->Player_Score, 10);
    EXPECT_EQ(GAME_SUPER::Get_Idol_cnt(""), 1);
}

TEST_F(Registry, AddingATakenNameKeepsTheFirstRecord) {
    const auto blue = material(0.f, 0.f, 1.f);
    GAME_SUPER::ADD_Info("Abel");
    GAME_SUPER::Plus_Score("Abel");
    // Gives the record a balance other than the starting 0, so a second ADD_Info() that reset it
    // would be noticed.
    GAME_SUPER::DEL_Idol("Abel");
    GAME_SUPER::Set_MAT("Abel", blue);
    const Player_Info* before = GAME_SUPER::Get_List().find("Abel");

    GAME_SUPER::ADD_Info("Abel");

    ASSERT_EQ(GAME_SUPER::Get_List().size(), 1u);
    const Player_Info* after = GAME_SUPER::Get_List().find("Abel");
    // Compares addresses: the record must be the same object, not a new one filled with equal
    // values.
    EXPECT_EQ(after, before);
    EXPECT_EQ(after->Player_Score, 10);
    EXPECT_EQ(after->Idol_cnt, -1);
    EXPECT_EQ(after->Player_Mat, blue);
}

// Two leaders that drew one name: both feed the one record, the material stored last wins.
TEST_F(Registry, LeadersWithOneNameShareOneRecord) {
    const auto first = material(1.f, 0.f, 0.f);
    const auto second = material(0.f, 1.f, 0.f);
    for (const auto& mat : {first, second}) {
        // On the second pass this changes nothing, so scores and followers add up to 20 and 2,
        // while Set_MAT() replaces the first material.
        GAME_SUPER::ADD_Info("Chloe");
        GAME_SUPER::Set_MAT("Chloe", mat);
        GAME_SUPER::Plus_Score("Chloe");
        GAME_SUPER::ADD_Idol("Chloe");
    }
    ASSERT_EQ(GAME_SUPER::Get_List().size(), 1u);
    const Player_Info* chloe = GAME_SUPER::Get_List().find("Chloe");
    EXPECT_EQ(chloe->Player_Score, 20);
    EXPECT_EQ(chloe->Idol_cnt, 2);
    EXPECT_EQ(chloe->Player_Mat, second);
}

TEST_F(Registry, RecordsEnumerateInRegistrationOrder) {
    // Deliberately not alphabetical, so a registry that enumerated by sorted key would fail.
    const std::vector<std::string> order = {"Me", "Zulu", "Abel", "Gem\xEC\xA0\xAC", "", "Mabel"};
    for (const std::string& name : order) GAME_SUPER::ADD_Info(name);
    // Adding a taken name again must not move it to the end either.
    GAME_SUPER::ADD_Info("Abel");
    EXPECT_EQ(names_in_order(), order);

    GAME_SUPER::Clear_Info();
    // "Me" was first before the clearing and comes second now: no earlier position is remembered.
    for (const char* name : {"Zoe", "Me"}) GAME_SUPER::ADD_Info(name);
    EXPECT_EQ(names_in_order(), (std::vector<std::string>{"Zoe", "Me"}));
}

TEST_F(Registry, GetListIsTheLiveRegistry) {
    // Taken before any record exists, so finding "Abel" through it below shows that it refers to
    // the registry and isn't a snapshot.
    Player_List_Map& list = GAME_SUPER::Get_List();
    EXPECT_EQ(&list, &GAME_SUPER::Player_List);
    GAME_SUPER::ADD_Info("Abel");
    GAME_SUPER::Plus_Score("Abel");
    ASSERT_NE(list.find("Abel"), nullptr);
    EXPECT_EQ(list.find("Abel")->Player_Score, 10);
}

// The results keep walking their copy of the records after clearing the registry.
TEST_F(Registry, ACopyOfTheRecordsOutlivesClearing) {
    GAME_SUPER::ADD_Info("Me");
    GAME_SUPER::ADD_Info("Abel");
    GAME_SUPER::Plus_Score("Abel");
    // Declared without a reference, so this is a separate container that clearing the registry
    // can't empty.
    const auto copy = GAME_SUPER::Get_List().records();

    GAME_SUPER::Clear_Info();

    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[0]->Player_Name, "Me");
    EXPECT_EQ(copy[1]->Player_Name, "Abel");
    EXPECT_EQ(copy[1]->Player_Score, 10);
    // The name has no record any more, so this call must not reach the one still held by the copy.
    GAME_SUPER::Plus_Score("Abel");
    EXPECT_EQ(copy[1]->Player_Score, 10) << "a cleared record was still reachable by name";
}

// ---------------------------------------------------------------- clearing

TEST_F(Registry, ClearingEmptiesRecordsAndRefillsColoursOnly) {
    // Runs with both values, because a Clear_Info() that forced Play_YN to either one would pass
    // with the other.
    for (const bool playing : {true, false}) {
        GAME_SUPER::Class_Init();
        GAME_SUPER::Play_YN = playing;
        GAME_SUPER::Set_nav(points(4));
        GAME_SUPER::Set_start(points(5));
        GAME_SUPER::Get_nav_Pos();
        for (int i = 0; i < 3; ++i) GAME_SUPER::Get_start_Pos();
        GAME_SUPER::ADD_Info("Me");
        GAME_SUPER::ADD_Info("Abel");
        // Leaves 8 of the 20 colours, so the refill is visible.
        for (int i = 0; i < 12; ++i) GAME_SUPER::Get_Color();

        GAME_SUPER::Clear_Info();

        EXPECT_TRUE(GAME_SUPER::Get_List().empty());
        EXPECT_EQ(GAME_SUPER::Get_Idol_cnt("Me"), 99);
        EXPECT_EQ(GAME_SUPER::color_pool(), one_to_twenty());
        EXPECT_EQ(GAME_SUPER::Play_YN, playing);
        EXPECT_EQ(GAME_SUPER::nav_points(), points(4));
        EXPECT_EQ(GAME_SUPER::start_points(), points(5));
        // The cursors stood at 1 and 3 before the clearing and carry on from there, to 2 and 4.
        EXPECT_EQ(element_of(GAME_SUPER::Get_nav_Pos()), 2);
        EXPECT_EQ(element_of(GAME_SUPER::Get_start_Pos()), 4);
    }
}

// ---------------------------------------------------------------- state dump

TEST_F(Registry, StateListsRecordsInOrderWithTheirColour) {
    // With no records the dump is an empty array, not a JSON null.
    EXPECT_EQ(registry_state(), nlohmann::json::array());

    GAME_SUPER::ADD_Info("Me");
    GAME_SUPER::ADD_Info("Abel");
    // These values are exact in binary, so the stored floats equal the parsed numbers without a
    // tolerance.
    GAME_SUPER::Set_MAT("Abel", material(0.25f, 0.5f, 1.f));
    GAME_SUPER::Plus_Score("Abel");
    GAME_SUPER::DEL_Idol("Me");

    const nlohmann::json expected = nlohmann::json::parse(R"([
        {"Player_Name": "Me", "Player_Score": 0, "Idol_cnt": -1, "color": null},
        {"Player_Name": "Abel", "Player_Score": 10, "Idol_cnt": 0, "color": [0.25, 0.5, 1.0, 1.0]}
    ])");
    // "Me" never got a material, so its colour is null, but the key is still present.
    EXPECT_EQ(registry_state(), expected);
}

}  // namespace
