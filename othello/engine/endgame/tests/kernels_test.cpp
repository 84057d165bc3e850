// The per-square kernels against the board code's flipping, square by square on random fillings.
#include <gtest/gtest.h>

#include "othello/engine/endgame/kernels.h"
#include "othello/engine/endgame/tests/endgame_reference.h"

using namespace endgame_reference;

namespace {

// Random filling of every square (the centre included): each square empty with probability
// empty_percent, otherwise one of the two colours.
Position RandomFilling(std::mt19937& rng, int empty_percent) {
    Position p{0, 0, (rng() & 1) ? SQ_WHITE : SQ_BLACK};
    for (int k = 0; k < 64; ++k) {
        const int roll = static_cast<int>(rng() % 100);
        if (roll < empty_percent) continue;
        if (roll & 1)
            p.own |= Bit(k);
        else
            p.opp |= Bit(k);
    }
    return p;
}

// The board code's flips of a move of p.side at bit k: the flipped squares as a set; the board is put
// back afterwards.
uint64_t BoardCodeFlips(const Position& p, int k, int* count) {
    LoadPosition(p);
    ResetUndoStack();
    const int square = SquareOfBit(k);
    *count = CaptureDiscs(square, p.side);
    uint64_t flipped = 0;
    for (int j = 0; j < 64; ++j)
        if ((p.opp & Bit(j)) && pos.board[SquareOfBit(j)] == p.side) flipped |= Bit(j);
    RestoreFlips(*count, OpponentOf(p.side));
    return flipped;
}

TEST(KernelsTest, TablesHoldOneMemberPerSquareAndNullOnTheFrame) {
    for (int index = 0; index < 90; ++index) {
        const int row = index / 10, column = index % 10;
        const bool on_board = row >= 1 && row <= 8 && column >= 1 && column <= 8;
        EXPECT_EQ(move_kernels[index] != nullptr, on_board) << index;
        EXPECT_EQ(last_flip_counters[index] != nullptr, on_board) << index;
        EXPECT_EQ(last_capture_tests[index] != nullptr, on_board) << index;
    }
}

TEST(KernelsTest, MoveKernelsTurnWhatTheBoardCodeTurnsOnEverySquare) {
    std::mt19937 rng(61);
    int legal_moves = 0;
    for (int trial = 0; trial < 600; ++trial) {
        const Position p = RandomFilling(rng, 10 + trial % 60);
        const DiscMask own = BitsMask(p.own), opp = BitsMask(p.opp);
        for (int k = 0; k < 64; ++k) {
            if ((p.own | p.opp) & Bit(k)) continue;
            const int square = SquareOfBit(k);
            int expected_count = 0;
            const uint64_t expected = BoardCodeFlips(p, k, &expected_count);
            solver.kernel_new_own = DiscMask{0xDEADBEEF, 0xDEADBEEF};
            const int count = move_kernels[square](own.upper, own.lower, opp.upper, opp.lower);
            ASSERT_EQ(count, expected_count) << "trial " << trial << " square " << square;
            ASSERT_EQ(MaskBits(solver.kernel_new_own), p.own | expected | Bit(k))
                << "trial " << trial << " square " << square;
            ASSERT_EQ(expected, Flips(p.own, p.opp, k));
            legal_moves += count > 0;
        }
    }
    EXPECT_GT(legal_moves, 5000); // the fillings exercise captures, not just illegal moves
}

TEST(KernelsTest, LastSquareCountersAndCaptureTestsMatchTheBoardCodeOnEverySquare) {
    std::mt19937 rng(62);
    for (int trial = 0; trial < 300; ++trial) {
        const Position full = RandomFilling(rng, 0);
        for (int k = 0; k < 64; ++k) {
            const Position p{full.own & ~Bit(k), full.opp & ~Bit(k), full.side};
            const int square = SquareOfBit(k);
            int expected = 0;
            BoardCodeFlips(p, k, &expected);
            const DiscMask own = BitsMask(p.own);
            ASSERT_EQ(last_flip_counters[square](own.upper, own.lower), expected) << trial << " " << square;
            ASSERT_EQ(last_capture_tests[square](own.upper, own.lower), expected > 0 ? 1 : 0)
                << trial << " " << square;
        }
    }
}

TEST(KernelsTest, EdgeCases) {
    // a1 against a full opponent board but h8: only the long diagonal closes (b2..g7).
    EXPECT_EQ(last_flip_counters[11](1u << 31, 0), 6);
    EXPECT_EQ(last_capture_tests[11](1u << 31, 0), 1);
    // d4 with every neighbour its own: nothing to turn.
    const uint64_t ring = Bit(18) | Bit(19) | Bit(20) | Bit(26) | Bit(28) | Bit(34) | Bit(35) | Bit(36);
    const DiscMask r = BitsMask(ring);
    EXPECT_EQ(last_flip_counters[44](r.upper, r.lower), 0);
    EXPECT_EQ(last_capture_tests[44](r.upper, r.lower), 0);
    // An illegal move turns nothing and still places the disc.
    EXPECT_EQ(move_kernels[11](0, 0x4, 0, 0x2), 1);
    EXPECT_EQ(move_kernels[88](0, 0x4, 0, 0x2), 0);
    EXPECT_EQ(MaskBits(solver.kernel_new_own), Bit(63) | 0x4);
}

} // namespace
