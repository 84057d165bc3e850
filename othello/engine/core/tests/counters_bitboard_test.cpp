// BigCount and the bitboard primitives.
#include <gtest/gtest.h>

#include "othello/engine/core/bitboard.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/counters.h"
#include "othello/engine/tests/test_support.h"

// ClearBigCount zeroes both words whatever they held before, here 5 and 7.
TEST(CountersBitboardTest, BigCountClearSetsBothWordsToZero) {
    BigCount count{5, 7};
    ClearBigCount(&count);
    EXPECT_EQ(count.hundred_millions, 0u);
    EXPECT_EQ(count.units, 0u);
}

// NormaliseBigCount moves every whole 10^8 out of units into hundred_millions and returns what is
// left in units. With {3, 250000000}, two whole hundred millions carry, giving {5, 50000000}, and
// 50000000 is returned.
TEST(CountersBitboardTest, BigCountNormaliseCarriesWholeHundredMillions) {
    BigCount count{3, 250000000u};
    EXPECT_EQ(NormaliseBigCount(&count), 50000000u);
    EXPECT_EQ(count.hundred_millions, 5u);
    EXPECT_EQ(count.units, 50000000u);
    // 99999999 is the largest units value that carries nothing.
    BigCount exact{0, 99999999u};
    EXPECT_EQ(NormaliseBigCount(&exact), 99999999u);
    EXPECT_EQ(exact.hundred_millions, 0u);
    BigCount top{0, 0xFFFFFFFFu}; // unsigned comparison: 4294967295 = 42 x 10^8 + 94967295
    // The return value is the units word after the carry.
    EXPECT_EQ(NormaliseBigCount(&top), 94967295u);
    EXPECT_EQ(top.hundred_millions, 42u);
}

// BigCountValue normalises its argument in place and then returns hundred_millions * 1e8 + units
// as a double. So {0, 100000000} is left as {1, 0} and reads as 100000000.
TEST(CountersBitboardTest, BigCountValueNormalisesFirst) {
    BigCount a{1, 99999999u};
    EXPECT_EQ(BigCountValue(&a), 199999999.0);
    BigCount b{0, 100000000u};
    EXPECT_EQ(BigCountValue(&b), 100000000.0);
    EXPECT_EQ(b.hundred_millions, 1u);
    EXPECT_EQ(b.units, 0u);
    BigCount c{0xFFFFFFFFu, 0}; // both words read as unsigned
    EXPECT_EQ(BigCountValue(&c), 4294967295.0 * 1e8);
}

// AddBigCount adds each word of the source into the destination and then normalises the
// destination. Units 60000000 + 70000000 = 130000000 carry one, so hundred_millions becomes 2 + 1
// + 1 = 4 and units 30000000, which is returned. The source is left as it was.
TEST(CountersBitboardTest, BigCountAddAddsWordWiseAndNormalises) {
    BigCount destination{2, 60000000u};
    BigCount source{1, 70000000u};
    EXPECT_EQ(AddBigCount(&destination, &source), 30000000u);
    EXPECT_EQ(destination.hundred_millions, 4u);
    EXPECT_EQ(destination.units, 30000000u);
    EXPECT_EQ(source.hundred_millions, 1u);
}

// Callers may bump units directly without normalising each time. The excess is carried when the
// value is read: 300000017 units read as 3 hundred millions plus 17.
TEST(CountersBitboardTest, BigCountHotLoopIncrementsPastTheLimitAreCarried) {
    BigCount count{};
    for (int i = 0; i < 3; ++i) count.units += 100000000u;
    count.units += 17;
    EXPECT_EQ(BigCountValue(&count), 300000017.0);
}

// CountMaskBits counts the set bits across both 32-bit words. 0x00F0F001 has 4 + 4 + 1 bits, and
// 0x10 adds one, giving 10.
TEST(CountersBitboardTest, BitboardCountMaskBits) {
    EXPECT_EQ(CountMaskBits(0, 0), 0);
    EXPECT_EQ(CountMaskBits(1, 0x80000000u), 2);
    EXPECT_EQ(CountMaskBits(0xFFFFFFFFu, 0xFFFFFFFFu), 64);
    EXPECT_EQ(CountMaskBits(0x00F0F001u, 0x10u), 10);
}

// ReverseBits32 mirrors the bit order of a word, so bit 0 becomes bit 31, and applying it twice
// gives back the original word.
TEST(CountersBitboardTest, BitboardReverseBits32) {
    EXPECT_EQ(ReverseBits32(1u), 0x80000000u);
    EXPECT_EQ(ReverseBits32(0x80000000u), 1u);
    EXPECT_EQ(ReverseBits32(0x0000FFFFu), 0xFFFF0000u);
    EXPECT_EQ(ReverseBits32(0x12345678u), 0x1E6A2C48u);
    for (uint32_t w : {0u, 0xDEADBEEFu, 0xFFFFFFFFu, 0x00010002u})
        EXPECT_EQ(ReverseBits32(ReverseBits32(w)), w);
}

// Squares are indexed 10 * row + column. Rows 1–4 go into the lower word and rows 5–8 into the
// upper word, at bit 8 * (row within the half) + (column - 1).
TEST(CountersBitboardTest, BitboardBoardToMasksOfTheStartPosition) {
    test_support::SetUpPosition(test_support::START_POSITION, SQ_BLACK);
    DiscMask own{}, opponent{};
    // BoardToMasks splits the board into the given side's discs and the other side's discs.
    BoardToMasks(pos.board, SQ_BLACK, &own, &opponent);
    // Black: d5 (upper bit 3) and e4 (lower bit 28); White: d4 (lower bit 27) and e5 (upper bit 4).
    EXPECT_EQ(own.upper, 1u << 3);
    EXPECT_EQ(own.lower, 1u << 28);
    EXPECT_EQ(opponent.upper, 1u << 4);
    EXPECT_EQ(opponent.lower, 1u << 27);
    // Passing the other colour swaps which mask receives which discs.
    BoardToMasks(pos.board, SQ_WHITE, &own, &opponent);
    EXPECT_EQ(own.lower, 1u << 27);
    EXPECT_EQ(opponent.upper, 1u << 3);
}

// The a1 and h1 corners land on lower bits 0 and 7, and the a8 and h8 corners on upper bits 24 and
// 31, the two ends of each word.
TEST(CountersBitboardTest, BitboardBoardToMasksCornersAndBorder) {
    test_support::SetUpPosition("X------O"
                                "--------"
                                "--------"
                                "---OX---"
                                "---XO---"
                                "--------"
                                "--------"
                                "O------X",
                                SQ_BLACK);
    DiscMask own{}, opponent{};
    BoardToMasks(pos.board, SQ_BLACK, &own, &opponent);
    EXPECT_EQ(own.lower, (1u << 0) | (1u << 28));
    EXPECT_EQ(own.upper, (1u << 31) | (1u << 3));
    EXPECT_EQ(opponent.lower, (1u << 7) | (1u << 27));
    EXPECT_EQ(opponent.upper, (1u << 24) | (1u << 4));
}

TEST(CountersBitboardTest, BitboardSingleSquareMasks) {
    // BuildSingleSquareMasks fills the single_square_masks table indexed by 10 * row + column, and
    // it must run before the table is read.
    BuildSingleSquareMasks();
    EXPECT_EQ(single_square_masks[11].lower, 1u);
    EXPECT_EQ(single_square_masks[11].upper, 0u);
    EXPECT_EQ(single_square_masks[48].lower, 0x80000000u);
    EXPECT_EQ(single_square_masks[51].upper, 1u);
    EXPECT_EQ(single_square_masks[51].lower, 0u);
    EXPECT_EQ(single_square_masks[88].upper, 0x80000000u);
    // Each of the 64 masks has exactly one bit, and together they fill both words, so no two
    // squares share a bit.
    uint32_t all_upper = 0, all_lower = 0;
    for (int row = 1; row <= 8; ++row) {
        for (int column = 1; column <= 8; ++column) {
            const DiscMask& m = single_square_masks[10 * row + column];
            EXPECT_EQ(CountMaskBits(m.upper, m.lower), 1);
            all_upper |= m.upper;
            all_lower |= m.lower;
        }
    }
    EXPECT_EQ(all_upper, 0xFFFFFFFFu);
    EXPECT_EQ(all_lower, 0xFFFFFFFFu);
}
