/*
 * Pins the contents of GAME_NAMES::Name_List by its size, by how often each name occurs and by
 * spot checks at fixed positions. Each test runs GAME_SUPER::Class_Init() before reading the list.
 * Positions count from 1, and entry() turns them into indexes.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "match/GAME_NAMES.h"
#include "match/GAME_SUPER.h"

namespace {

// entry(1) is index 0. A number of 0 wraps to a huge index, which at() rejects with an exception.
const std::string& entry(std::size_t number) { return GAME_NAMES::Name_List.at(number - 1); }

TEST(GameNames, HoldsEveryEntryOnceExceptTheDoubledChloe) {
    GAME_SUPER::Class_Init();
    ASSERT_EQ(GAME_NAMES::Name_List.size(), 674u);

    std::map<std::string, int> counts;
    for (const std::string& name : GAME_NAMES::Name_List) ++counts[name];
    // 674 entries with one name doubled leave 673 distinct keys.
    EXPECT_EQ(counts.size(), 673u);
    for (const auto& [name, count] : counts) {
        EXPECT_EQ(count, name == "Chloe" ? 2 : 1) << name;
    }
    EXPECT_EQ(entry(142), "Chloe");
    EXPECT_EQ(entry(151), "Chloe");
}

// First and last entry of every initial: a lost, doubled or swapped name shifts one of these.
TEST(GameNames, EntriesStandAtTheirNumbers) {
    GAME_SUPER::Class_Init();
    // Neighbouring pairs bracket each change of initial, as 70 "Ava" and 71 "Baba" do, so a shift
    // shows up near where it starts.
    const std::pair<std::size_t, const char*> cases[] = {
        {1, "Abel"},       {70, "Ava"},        {71, "Baba"},      {120, "Bunny"},
        {121, "Caesar"},   {180, "Cyma"},      {181, "Daina"},    {218, "Dyllis"},
        {219, "Eavan"},    {258, "Evelyn"},    {259, "Farrell"},  {274, "Frances"},
        {275, "Gabriel"},  {290, "Gregory"},   {291, "Hailey"},   {316, "Hunter"},
        {317, "Ian"},      {328, "Isis"},      {329, "Jace"},     {368, "Justin"},
        {369, "Kali"},     {395, "Kyra"},      {396, "Lakia"},    {430, "Luna"},
        {431, "Mabel"},    {475, "Murphy"},    {476, "Nadia"},    {496, "Noel"},
        {497, "Odelia"},   {503, "Owen"},      {504, "Pablo"},    {530, "Puffy"},
        {531, "Rachel"},   {565, "Ryan"},      {566, "Sabastian"}, {615, "Sylvia"},
        {616, "Talia"},    {632, "Tyler"},     {633, "Uba"},      {634, "Umberto"},
        {635, "Valencia"}, {646, "Vivian"},    {647, "Waldo"},    {656, "Woody"},
        {657, "Yaro"},     {659, "Yuki"},      {660, "Zachary"},  {674, "Zulu"},
    };
    for (const auto& [number, name] : cases) EXPECT_EQ(entry(number), name) << "entry " << number;
}

// These are kept character for character: no trimming, no case folding, UTF-8 bytes as written.
TEST(GameNames, OddEntriesAreKeptExactly) {
    GAME_SUPER::Class_Init();
    EXPECT_EQ(entry(276), "Gabrielle,");
    EXPECT_EQ(entry(278), std::string("Gem\xEC\xA0\xAC"));  // Gem + U+C82C
    // size() counts bytes: three ASCII letters plus the three bytes of one character.
    EXPECT_EQ(entry(278).size(), 6u);
    EXPECT_EQ(entry(575), "Sarah");
    // Differs from entry 575 in case and spelling, so the two are separate keys in the count
    // above.
    EXPECT_EQ(entry(576), "sara");
}

}  // namespace
