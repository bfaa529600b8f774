// The store's unlock rule and progress labels, as pure functions of the lifetime total.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "frontend/Store.h"

namespace {

using store_rule::button_locked;
using store_rule::percent_label;
using store_rule::skin_unlocked;

// Skin s from 9 on needs (s - 8) * 10000; both tests agree for every non-negative total.
TEST(StoreRule, SkinAndButtonTestsAgreeOnTheThresholds) {
    const int32_t totals[] = {0, 1, 9999, 10000, 10001, 19999, 20000, 69999, 70000, 79999, 80000, 1000000, INT_MAX};
    for (int32_t t : totals)
        for (int32_t s = 1; s <= 16; ++s) {
            SCOPED_TRACE(testing::Message() << "T=" << t << " skin " << s);
            const bool unlocked = s <= 8 || int64_t(t) >= int64_t(s - 8) * 10000;
            EXPECT_EQ(skin_unlocked(t, s), unlocked);
            EXPECT_EQ(button_locked(t, s - 1), !unlocked);
        }
}

TEST(StoreRule, SkinZeroAndBelowAreNeverUnlocked) {
    for (int32_t t : {0, 10000, 80000, INT_MAX}) {
        EXPECT_FALSE(skin_unlocked(t, 0)) << t;
        EXPECT_FALSE(skin_unlocked(t, -3)) << t;
    }
    EXPECT_EQ(store_rule::skin_quotient(0, 0), 0);
    EXPECT_EQ(store_rule::skin_quotient(0, 3), 2);   // the store's log line for skin 3 reads "2 = 3"
}

TEST(StoreRule, FreeButtonsAreNeverLocked) {
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_FALSE(button_locked(0, i)) << i;
        EXPECT_FALSE(button_locked(-1000000, i)) << i;
    }
}

// Adding the offset to a total near the top of the 32-bit range must not wrap it negative.
TEST(StoreRule, TotalsNearTheTopKeepEverySkinUnlocked) {
    for (int32_t t : {INT_MAX - 79999, INT_MAX - 50000, INT_MAX}) {
        EXPECT_TRUE(skin_unlocked(t, 9)) << t;
        EXPECT_TRUE(skin_unlocked(t, 16)) << t;
        EXPECT_FALSE(button_locked(t, 8)) << t;
        EXPECT_FALSE(button_locked(t, 15)) << t;
    }
}

TEST(StoreRule, PercentLabels) {
    struct Row {
        int32_t total;
        int32_t button;
        const char* label;
    };
    const Row rows[] = {
        {0, 8, "0%"},        {5000, 8, "6.2%"},    {9999, 8, "12.%"},   {2500, 9, "2.7%"},
        {10000, 9, "11.%"},  {70000, 15, "46.%"},
        // boundaries of the lifetime total, on the last button
        {0, 15, "0%"},       {9999, 15, "6.6%"},   {10000, 15, "6.6%"}, {79999, 15, "53.%"},
        {80000, 15, "53.%"},
        // the divisor is the button index, not the unlock threshold
        {79999, 8, "99.%"},  {80000, 8, "100%"},   {160000, 8, "200%"},
        {1, 8, "0.0%"},      {-5000, 8, "-6.%"},
    };
    for (const Row& r : rows) {
        const std::string label = percent_label(r.total, r.button);
        EXPECT_EQ(label, r.label) << "T=" << r.total << " button " << r.button;
        EXPECT_LE(label.size(), 4u);
    }
}

TEST(StoreRule, ModelNamesHaveOneSpaceBeforeTheNumber) {
    EXPECT_EQ(store_rule::model_name(5), "MAIN_Player 5");
    EXPECT_EQ(store_rule::model_name(12), "MAIN_Player 12");
}

}  // namespace
