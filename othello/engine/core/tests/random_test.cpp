// The generator's sequence, reseeding, range and the state-array switches.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "othello/engine/core/random.h"

namespace {

std::vector<int> Draw(int n) {
    std::vector<int> values;
    for (int i = 0; i < n; ++i) values.push_back(NextRandom());
    return values;
}

// The generator's recurrence written out independently as a linear sequence: words 0-30 from the LCG fill,
// words 31-33 repeat words 0-2 (the front starts three ahead of the rear), then word n = word n-31 +
// word n-3; the first 310 results are discarded and each result is the top 31 bits of the newest word.
std::vector<int> ReferenceSequence(uint32_t seed, int n) {
    std::vector<uint32_t> words(31);
    words[0] = seed;
    for (int i = 1; i < 31; ++i) words[i] = words[i - 1] * 1103515245u + 12345u;
    for (int i = 31; i < 34; ++i) words.push_back(words[i - 31]);
    std::vector<int> out;
    for (int i = 34; i < 344 + n; ++i) {
        words.push_back(words[i - 31] + words[i - 3]);
        if (i >= 344) out.push_back(static_cast<int>(words[i] >> 1));
    }
    return out;
}

} // namespace

TEST(RandomTest, SeedZeroGivesKnownFirstThreeResults) {
    SeedRandom(0);
    EXPECT_EQ(NextRandom(), 1990395451);
    EXPECT_EQ(NextRandom(), 1950343301);
    EXPECT_EQ(NextRandom(), 404384196);
}

TEST(RandomTest, MatchesTheRecurrenceForSeveralSeeds) {
    for (uint32_t seed : {0u, 1u, 2u, 12345u, 0x80000000u, 0xFFFFFFFFu}) {
        SeedRandom(seed);
        EXPECT_EQ(Draw(1000), ReferenceSequence(seed, 1000)) << "seed " << seed;
    }
}

TEST(RandomTest, SameSeedGivesTheSameSequenceWhateverWasDrawnBetween) {
    SeedRandom(77);
    std::vector<int> first = Draw(100);
    Draw(12345);
    SeedRandom(77);
    EXPECT_EQ(Draw(100), first);
}

TEST(RandomTest, ResultsLieInRange) {
    SeedRandom(3);
    for (int i = 0; i < 100000; ++i) {
        int value = NextRandom();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 2147483647);
    }
}

TEST(RandomTest, InitRandomStateRefusesSmallArraysAndPicksTypesBySize) {
    SeedRandom(0); // rear position 0 again (310 draws are ten full turns)
    uint32_t tiny[1] = {0xDEADBEEF};
    EXPECT_EQ(InitRandomState(5, tiny, 4), nullptr);
    EXPECT_EQ(tiny[0], 0xDEADBEEFu); // the refused array is left alone

    // Type 0: a plain LCG on the one state word.
    uint32_t small[2] = {};
    uint32_t* original = InitRandomState(5, small, sizeof small);
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(original[0], 3u); // the default array's tag: type 3, rear 0
    uint32_t x = 5;
    for (int i = 0; i < 5; ++i) {
        x = (x * 1103515245u + 12345u) & 0x7FFFFFFFu;
        EXPECT_EQ(static_cast<uint32_t>(NextRandom()), x);
    }
    EXPECT_EQ(SetRandomState(original), small);
    EXPECT_EQ(small[0], 0u); // type 0's tag

    // Type 3 in a caller's array of 128 bytes reproduces the default generator.
    uint32_t big[32] = {};
    InitRandomState(0, big, sizeof big);
    EXPECT_EQ(NextRandom(), 1990395451);
    SetRandomState(original);

    // Types 1, 2 and 4 draw something in range and tag their arrays with type + 5 x rear.
    const size_t sizes[] = {32, 64, 256};
    const uint32_t types[] = {1, 2, 4};
    for (int t = 0; t < 3; ++t) {
        std::vector<uint32_t> array(sizes[t] / 4);
        InitRandomState(9, array.data(), sizes[t]);
        for (int i = 0; i < 10; ++i) EXPECT_GE(NextRandom(), 0);
        SetRandomState(original);
        EXPECT_EQ(array[0] % 5, types[t]);
    }
    SeedRandom(0);
    EXPECT_EQ(NextRandom(), 1990395451);
}

TEST(RandomTest, SetRandomStateResumesALeftArrayWhereItStopped) {
    uint32_t straight[64] = {};
    uint32_t* original = InitRandomState(42, straight, sizeof straight);
    std::vector<int> expected = Draw(40);
    SetRandomState(original);

    uint32_t resumed[64] = {};
    InitRandomState(42, resumed, sizeof resumed);
    std::vector<int> got = Draw(17);
    SetRandomState(original);
    Draw(5); // the default generator moves on meanwhile
    SetRandomState(resumed);
    std::vector<int> rest = Draw(23);
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(got, expected);
    SetRandomState(original);
}
