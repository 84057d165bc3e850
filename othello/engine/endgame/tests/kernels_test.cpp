// The per-square families (move_kernels, last_flip_counters, last_capture_tests) against the board code's
// flipping, square by square, in every set the engine can run: the portable one, the bit-extract one where
// the processor has BMI2, and the tables the searches call, which must be the processor's own set.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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

// Positions of random games at every stage, then random fillings from nearly empty to nearly full.
std::vector<Position> TestPositions() {
    std::mt19937 rng(61);
    std::vector<Position> positions;
    for (int i = 0; i < 300; ++i) positions.push_back(RandomGamePosition(rng, i % 61));
    for (int i = 0; i < 600; ++i) positions.push_back(RandomFilling(rng, 2 + i % 90));
    return positions;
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

// The sets under test, named for the failure messages.
std::vector<std::pair<std::string, bit_moves::KernelSet>> KernelSets() {
    std::vector<std::pair<std::string, bit_moves::KernelSet>> sets = {
        {"portable", bit_moves::kPortableKernels},
        {"the searches'", bit_moves::KernelSet{*move_kernels.members, *last_flip_counters.members,
                                               *last_capture_tests.members}}};
    if (bit_moves::HasBitExtract()) sets.push_back({"bit-extract", bit_moves::kBitExtractKernels});
    return sets;
}

TEST(KernelsTest, TablesHoldOneMemberPerSquare) {
    for (const auto& [name, set] : KernelSets()) {
        for (int k = 0; k < 64; ++k) {
            EXPECT_NE(set.move_kernels[k], nullptr) << name << " " << k;
            EXPECT_NE(set.last_flip_counters[k], nullptr) << name << " " << k;
            EXPECT_NE(set.last_capture_tests[k], nullptr) << name << " " << k;
        }
    }
}

// The searches run the processor's own kernels, chosen before the rest of the start-up: a choice made
// before the processor's features were read would fall back to the portable ones unseen.
TEST(KernelsTest, TheSearchesUseTheBitExtractKernelsWhereTheProcessorHasThem) {
    const bit_moves::KernelSet& own =
        bit_moves::HasBitExtract() ? bit_moves::kBitExtractKernels : bit_moves::kPortableKernels;
    EXPECT_EQ(move_kernels.members, &own.move_kernels);
    EXPECT_EQ(last_flip_counters.members, &own.last_flip_counters);
    EXPECT_EQ(last_capture_tests.members, &own.last_capture_tests);
}

TEST(KernelsTest, MoveKernelsTurnWhatTheBoardCodeTurnsOnEverySquare) {
    const auto sets = KernelSets();
    int captures = 0;
    int trial = 0;
    for (const Position& p : TestPositions()) {
        ++trial;
        for (int k = 0; k < 64; ++k) {
            if ((p.own | p.opp) & Bit(k)) continue;
            const int square = SquareOfBit(k);
            int expected_count = 0;
            const uint64_t expected = BoardCodeFlips(p, k, &expected_count);
            ASSERT_EQ(expected, Flips(p.own, p.opp, k));
            for (const auto& [name, set] : sets) {
                const bit_moves::Flipped turned = set.move_kernels[k](p.own, p.opp);
                ASSERT_EQ(turned.count, expected_count) << name << " trial " << trial << " square " << square;
                ASSERT_EQ(turned.discs, expected) << name << " trial " << trial << " square " << square;
            }
            // The neighbour test in front of the kernel changes nothing.
            bit_moves::Flipped played{0, 0};
            ASSERT_EQ(PlayOnMasks(k, p.own, p.opp, &played), expected_count > 0)
                << "trial " << trial << " square " << square;
            if (expected_count > 0) {
                ASSERT_EQ(played.discs, expected) << "trial " << trial << " square " << square;
                ASSERT_EQ(played.count, expected_count) << "trial " << trial << " square " << square;
            }
            captures += expected_count > 0;
        }
    }
    EXPECT_GT(captures, 5000); // the positions exercise captures, not just illegal moves
}

TEST(KernelsTest, LastSquareCountersAndCaptureTestsMatchTheBoardCodeOnEverySquare) {
    const auto sets = KernelSets();
    std::mt19937 rng(62);
    for (int trial = 0; trial < 300; ++trial) {
        const Position full = RandomFilling(rng, 0);
        for (int k = 0; k < 64; ++k) {
            const Position p{full.own & ~Bit(k), full.opp & ~Bit(k), full.side};
            const int square = SquareOfBit(k);
            int expected = 0;
            BoardCodeFlips(p, k, &expected);
            for (const auto& [name, set] : sets) {
                ASSERT_EQ(set.last_flip_counters[k](p.own), expected)
                    << name << " " << trial << " " << square;
                ASSERT_EQ(set.last_capture_tests[k](p.own), expected > 0 ? 1 : 0)
                    << name << " " << trial << " " << square;
            }
        }
    }
}

TEST(KernelsTest, EdgeCases) {
    for (const auto& [name, set] : KernelSets()) {
        // a1 against a full opponent board but h8: only the long diagonal closes (b2..g7).
        EXPECT_EQ(set.last_flip_counters[0](Bit(63)), 6) << name;
        EXPECT_EQ(set.last_capture_tests[0](Bit(63)), 1) << name;
        // d4 with every neighbour its own: nothing to turn.
        const uint64_t ring = Bit(18) | Bit(19) | Bit(20) | Bit(26) | Bit(28) | Bit(34) | Bit(35) | Bit(36);
        EXPECT_EQ(set.last_flip_counters[27](ring), 0) << name;
        EXPECT_EQ(set.last_capture_tests[27](ring), 0) << name;
        // a1 with c1 its own and b1 the opponent's turns b1; h8 is illegal there and turns nothing.
        const bit_moves::Flipped capture = set.move_kernels[0](Bit(2), Bit(1));
        EXPECT_EQ(capture.count, 1) << name;
        EXPECT_EQ(capture.discs, Bit(1)) << name;
        const bit_moves::Flipped illegal = set.move_kernels[63](Bit(2), Bit(1));
        EXPECT_EQ(illegal.count, 0) << name;
        EXPECT_EQ(illegal.discs, 0u) << name;
        // The centre squares' members exist and turn as anywhere else: d4 between c4 (opponent) and b4.
        EXPECT_EQ(set.move_kernels[27](Bit(25), Bit(26)).discs, Bit(26)) << name;
    }
}

} // namespace
