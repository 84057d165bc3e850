// The 64-bit move code against the engine's own: flips (the portable tables and, where the processor has
// it, the bit-extract ones) against the per-square kernels and the board's flipping, legal moves against the
// endgame's mobility sets and the board's legality test, move counts against the board's counter, last-square
// counts against the last-square counters; on the positions of random games (passes and finished games among
// them) and on random fillings of the whole board.
#include "othello/engine/core/bit_moves.h"

#include <gtest/gtest.h>

#include "othello/engine/endgame/kernels.h"
#include "othello/engine/endgame/mobility.h"
#include "othello/engine/endgame/tests/endgame_reference.h"

namespace {

using endgame_reference::Bit;
using endgame_reference::Position;

// Each square empty with probability empty_percent, otherwise one of the two colours; the side to move
// is drawn too.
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
    std::mt19937 rng(51);
    std::vector<Position> positions;
    for (int i = 0; i < 600; ++i) positions.push_back(endgame_reference::RandomGamePosition(rng, i % 61));
    for (int i = 0; i < 600; ++i) positions.push_back(RandomFilling(rng, 2 + i % 90));
    return positions;
}

// The board's discs turned by side playing square, as a set, and how many; the board is put back.
uint64_t BoardFlips(const Position& p, int square, int* count) {
    ResetUndoStack();
    *count = CaptureDiscs(square, p.side);
    uint64_t flipped = 0;
    for (int j = 0; j < 64; ++j)
        if ((p.opp & Bit(j)) && pos.board[bit_moves::SquareOfBit(j)] == p.side) flipped |= Bit(j);
    RestoreFlips(*count, OpponentOf(p.side));
    return flipped;
}

TEST(BitMovesTest, FlipsEqualTheKernelsAndTheBoardOnEveryEmptySquare) {
    int captures = 0;
    for (const Position& p : TestPositions()) {
        endgame_reference::LoadPosition(p);
        const DiscMask own = BitsMask(p.own), opp = BitsMask(p.opp);
        for (int k = 0; k < 64; ++k) {
            if ((p.own | p.opp) & Bit(k)) continue;
            const int square = bit_moves::SquareOfBit(k);
            const bit_moves::Flipped flipped = bit_moves::kPortableKernels.flips[k](p.own, p.opp);
            const int kernel_count = move_kernels[square](own.upper, own.lower, opp.upper, opp.lower);
            ASSERT_EQ(flipped.count, kernel_count) << square;
            ASSERT_EQ(p.own | flipped.discs | Bit(k), MaskBits(solver.kernel_new_own)) << square;
            int board_count = 0;
            ASSERT_EQ(flipped.discs, BoardFlips(p, square, &board_count)) << square;
            ASSERT_EQ(flipped.count, board_count) << square;
            if (bit_moves::HasBitExtract()) {
                const bit_moves::Flipped extracted = bit_moves::kBitExtractKernels.flips[k](p.own, p.opp);
                ASSERT_EQ(extracted.discs, flipped.discs) << square;
                ASSERT_EQ(extracted.count, flipped.count) << square;
            }
            const bit_moves::Flipped chosen = bit_moves::FlipsAt(k, p.own, p.opp);
            ASSERT_EQ(chosen.discs, flipped.discs) << square;
            captures += flipped.count > 0;
        }
    }
    EXPECT_GT(captures, 5000); // the positions exercise captures, not just illegal moves
}

// The searches run the processor's own kernels, chosen before the rest of the start-up: a choice made
// before the processor's features were read would fall back to the portable ones unseen.
TEST(BitMovesTest, TheSearchesUseTheBitExtractKernelsWhereTheProcessorHasThem) {
    EXPECT_EQ(bit_moves::flip_kernels.kernels,
              bit_moves::HasBitExtract() ? &bit_moves::kBitExtractKernels : &bit_moves::kPortableKernels);
}

TEST(BitMovesTest, LegalMovesAndTheirCountEqualTheBoardsAndTheMobilitySets) {
    int without_moves = 0;
    for (const Position& p : TestPositions()) {
        endgame_reference::LoadPosition(p);
        const uint64_t legal = bit_moves::LegalMoves(p.own, p.opp);
        ASSERT_EQ(legal, LegalMoveBits(p.own, p.opp));
        uint64_t board_legal = 0;
        for (int k = 0; k < 64; ++k) {
            const int square = bit_moves::SquareOfBit(k);
            if (pos.board[square] == SQ_EMPTY && MoveIsLegal(square, p.side)) board_legal |= Bit(k);
        }
        ASSERT_EQ(legal, board_legal);
        ASSERT_EQ(bit_moves::CountLegalMoves(p.own, p.opp), endgame_reference::Count(legal));
        // The board's counter walks the ply's order of the 60 outer squares, up to the last empty one:
        // positions the engine handles, with the centre occupied.
        if (((p.own | p.opp) & endgame_reference::kCentre) == endgame_reference::kCentre) {
            ASSERT_EQ(bit_moves::CountLegalMoves(p.own, p.opp), CountMoves(p.side, 60 - pos.placed_count));
        }
        without_moves += legal == 0;
    }
    EXPECT_GT(without_moves, 20);
}

TEST(BitMovesTest, LastFlipCountsEqualTheLastSquareCounters) {
    std::mt19937 rng(52);
    for (int trial = 0; trial < 300; ++trial) {
        const Position full = RandomFilling(rng, 0);
        for (int k = 0; k < 64; ++k) {
            const uint64_t own = full.own & ~Bit(k);
            const DiscMask mask = BitsMask(own);
            const int expected = last_flip_counters[bit_moves::SquareOfBit(k)](mask.upper, mask.lower);
            ASSERT_EQ(bit_moves::kPortableKernels.last_flips[k](own), expected) << trial << " " << k;
            if (bit_moves::HasBitExtract()) {
                ASSERT_EQ(bit_moves::kBitExtractKernels.last_flips[k](own), expected) << trial << " " << k;
            }
            ASSERT_EQ(bit_moves::LastFlipCountAt(k, own), expected) << trial << " " << k;
        }
    }
}

} // namespace
