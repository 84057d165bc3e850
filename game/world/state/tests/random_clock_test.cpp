// The game's random numbers (the handheld C library's sequence, 15-bit, reproducible from a seed) and its
// clock over the platform's tick count, right across the 32-bit wrap.
#include <gtest/gtest.h>

#include <vector>

#include "game/world/state/game_clock.h"
#include "game/world/state/game_random.h"
#include "platform/platform.h"

namespace {

TEST(RandomClockTest, SeedOneGivesTheCLibrarySequence) {
    GameSeedRandom(1);
    std::vector<int> first;
    for (int i = 0; i < 5; ++i) first.push_back(GameRandom());
    EXPECT_EQ(first, (std::vector<int>{41, 18467, 6334, 26500, 19169}));
}

TEST(RandomClockTest, StaysWithinFifteenBitsAndRepeatsFromTheSameSeed) {
    GameSeedRandom(0xDEADBEEF);
    std::vector<int> a;
    int highest = 0;
    for (int i = 0; i < 100000; ++i) {
        const int v = GameRandom();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, GAME_RAND_MAX);
        if (v > highest) highest = v;
        if (i < 20) a.push_back(v);
    }
    EXPECT_GT(highest, GAME_RAND_MAX - 100); // the whole range is reached
    GameSeedRandom(0xDEADBEEF);
    for (int v : a) EXPECT_EQ(GameRandom(), v);
}

TEST(RandomClockTest, ReadsThePlatformTickCountAcrossTheWrap) {
    PlatformShutdown();
    PlatformSetTickCount(0xFFFFFFF0u);
    const uint32_t start = GameTicks();
    EXPECT_EQ(start, 0xFFFFFFF0u);
    PlatformAdvanceClock(40);
    EXPECT_EQ(GameTicks(), 24u);
    EXPECT_EQ(TicksSince(start), 40u);
    PlatformShutdown();
}

} // namespace
