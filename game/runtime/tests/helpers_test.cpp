// The game's root and distance must give exactly the historic values, including the ones a step too high.
#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <vector>

#include "game/runtime/helpers.h"

namespace {

// Each case pairs an input with the root IntSqrt must return; 0, 8, 48, 80, 99 and 224 are
// answered one above the floor of the true root (for 8, floor 2 but 3 is expected), and 2147483647
// checks that the top of the int range gives 46340.
TEST(HelpersTest, GivesTheExactValuesTheGameWasTunedTo) {
    const struct {
        int a, root;
    } cases[] = {{0, 1},
                 {1, 1},
                 {2, 1},
                 {3, 1},
                 {4, 2},
                 {8, 3},
                 {15, 3},
                 {16, 4},
                 {48, 7},
                 {80, 9},
                 {99, 10},
                 {100, 10},
                 {224, 15},
                 {10000, 100},
                 {1000000, 1000},
                 {2147395600, 46340},
                 {2147483647, 46340}};
    for (const auto& c : cases) EXPECT_EQ(IntSqrt(c.a), c.root) << c.a;
}

TEST(HelpersTest, IsTheRootRoundedDownOrOneMoreAndOneMoreExactlyWhereExpected) {
    // Found by an independent reckoning of the same iteration: 168 values below 2,000,000 come out one high.
    std::vector<int> high;
    for (int a = 0; a < 2000000; ++a) {
        // std::sqrt on a double is correctly rounded and every int here is exact in a double, so
        // truncation gives the exact floor root.
        const int floor_root = static_cast<int>(std::sqrt(static_cast<double>(a)));
        const int r = IntSqrt(a);
        ASSERT_TRUE(r == floor_root || r == floor_root + 1) << a;
        if (r != floor_root) high.push_back(a);
    }
    // The count and the first twelve one-high inputs pin down exactly where the iteration
    // overshoots, not only that it stays within one.
    ASSERT_EQ(high.size(), 168u);
    const std::vector<int> first = {0, 8, 48, 80, 99, 224, 440, 483, 528, 960, 2303, 2400};
    EXPECT_EQ(std::vector<int>(high.begin(), high.begin() + 12), first);
}

TEST(HelpersTest, NegativeInputIsAnsweredLikeZero) {
    EXPECT_EQ(IntSqrt(-1), 1);
    // The minimum int is written as -2147483647 - 1 so the expression stays an int.
    EXPECT_EQ(IntSqrt(-2147483647 - 1), 1);
}

TEST(HelpersTest, BuildsOnTheRoot) {
    // Distance carries IntSqrt's overshoot: (0, 0) gives 1, and (2, 2) sums to 8, which is
    // answered 3.
    EXPECT_EQ(Distance(0, 0), 1);
    EXPECT_EQ(Distance(3, 4), 5);
    EXPECT_EQ(Distance(-3, 4), 5);
    EXPECT_EQ(Distance(2, 2), 3);
    EXPECT_EQ(Distance(1024, 1024), 1448);
    EXPECT_EQ(Distance(100000, 100000), 46340); // beyond the world: clamped, not overflowed
}

TEST(HelpersTest, CopiesEveryByteIntoItsOwnWideCharacter) {
    // Even the empty string gives a new array holding only the terminator, freed with delete[].
    wchar_t* empty = ToWide("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], 0);
    delete[] empty;
    wchar_t* text = ToWide("Could not find the file\n'\\x'");
    EXPECT_STREQ(text, L"Could not find the file\n'\\x'");
    delete[] text;
    // A byte above 127 becomes the wide character of the same value, 0xE9, not a negative one from
    // a signed char.
    wchar_t* high = ToWide("\xE9");
    EXPECT_EQ(high[0], static_cast<wchar_t>(0xE9));
    delete[] high;
}

} // namespace
