// Stable discs: the edge tables on known patterns, and soundness on random positions: no disc called
// stable is ever turned in random playouts to the end of the game.
#include <gtest/gtest.h>

#include "othello/engine/endgame/kernels.h"
#include "othello/engine/endgame/stable.h"
#include "othello/engine/endgame/tests/endgame_reference.h"

using namespace endgame_reference;

namespace {

class StableTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SetUpSolverTables(); }
};

int Tally(int side, uint64_t own, uint64_t opp) {
    const DiscMask o = BitsMask(own), p = BitsMask(opp);
    EdgeStableCount(side, o, p);
    return TallyStableDiscs(side, o, p);
}

uint64_t LastStable(int side) {
    return MaskBits(side == SQ_WHITE ? stability.last_stable_white : stability.last_stable_black);
}

TEST_F(StableTest, EdgeTablesOnKnownPatterns) {
    // Every disc of a full edge is stable, whatever the colours.
    EXPECT_EQ(edge_stable_bits[0], 0xFF);                      // all black
    EXPECT_EQ(edge_stable_bits[6560], 0xFF);                   // all white
    EXPECT_EQ(edge_stable_bits[0 + 2 * 3 + 0 + 2 * 27], 0xFF); // black white black white black ...
    EXPECT_EQ(edge_stable_black[0], 14);
    // The empty edge has nothing stable.
    EXPECT_EQ(edge_stable_bits[3280], 0);
    // A lone black corner at position 0 is stable and counts 1.
    EXPECT_EQ(edge_stable_bits[3279], 1);
    EXPECT_EQ(edge_stable_black[3279], 1);
    EXPECT_EQ(edge_stable_white[3279], 0);
    // A black disc next to an empty corner can be taken: b1 alone is not stable.
    EXPECT_EQ(edge_stable_bits[3280 - 3], 0);
}

TEST_F(StableTest, FullBoardAndSideWithoutDiscs) {
    std::mt19937 rng(81);
    uint64_t black = 0;
    for (int k = 0; k < 64; ++k)
        if (rng() & 1) black |= Bit(k);
    const uint64_t white = ~black;
    EXPECT_EQ(Tally(SQ_BLACK, black, white), Count(black));
    EXPECT_EQ(Tally(SQ_WHITE, white, black), Count(white));
    EXPECT_EQ(EdgeStableCount(SQ_WHITE, BitsMask(0), BitsMask(Bit(0) | Bit(27))), 0);
    EXPECT_EQ(Tally(SQ_WHITE, 0, Bit(0) | Bit(27)), 0);
}

// Plays random games from p to the end; fails when a disc in `stable` is turned.
void ExpectNeverTurned(std::mt19937& rng, const Position& start, uint64_t stable, int playouts, int trial) {
    for (int n = 0; n < playouts; ++n) {
        Position p = start;
        for (int passes = 0; passes < 2;) {
            bool passed = false;
            const uint64_t flips = RandomPly(rng, &p, &passed);
            ASSERT_EQ(flips & stable, 0u) << "trial " << trial << ": a stable disc was turned";
            passes = passed ? passes + 1 : 0;
        }
    }
}

TEST_F(StableTest, StableDiscsAreNeverTurnedInRandomPlayouts) {
    std::mt19937 rng(82);
    int stable_total = 0, edge_total = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const Position p = RandomGamePosition(rng, 4 + static_cast<int>(rng() % 36));
        const int opponent = OpponentOf(p.side);
        const DiscMask own = BitsMask(p.own), opp = BitsMask(p.opp);
        const int own_edge = EdgeStableCount(p.side, own, opp);
        const int own_count = TallyStableDiscs(p.side, own, opp);
        const uint64_t own_stable = LastStable(p.side);
        const int opp_edge = EdgeStableCount(opponent, opp, own);
        const int opp_count = TallyStableDiscs(opponent, opp, own);
        const uint64_t opp_stable = LastStable(opponent);
        ASSERT_EQ(own_count, Count(own_stable));
        ASSERT_EQ(own_stable & ~p.own, 0u);
        ASSERT_EQ(opp_stable & ~p.opp, 0u);
        ASSERT_LE(own_edge, own_count);
        ASSERT_LE(opp_edge, opp_count);
        stable_total += own_count + opp_count;
        edge_total += own_edge + opp_edge;
        ExpectNeverTurned(rng, p, own_stable | opp_stable, 12, trial);
        if (trial % 8 == 0) {
            // The complete analysis finds at least as much, and is as sound.
            LoadPosition(p);
            int flags[100];
            FlagStableSquares(pos.board, p.side, flags);
            uint64_t flagged = 0;
            for (int k = 0; k < 64; ++k)
                if (flags[SquareOfBit(k)]) flagged |= Bit(k);
            ASSERT_EQ(flagged & ~(p.own | p.opp), 0u);
            ASSERT_EQ((own_stable | opp_stable) & ~flagged, 0u);
            ExpectNeverTurned(rng, p, flagged, 12, trial);
        }
    }
    // The positions are rich enough for the rules beyond the edges to matter.
    EXPECT_GT(stable_total, edge_total + 200);
}

TEST_F(StableTest, CompleteAnalysisOfAFinishedGameFlagsEveryDisc) {
    int flags[100];
    for (int i = 0; i < 100; ++i) pos.board[i] = SQ_BORDER;
    for (int k = 0; k < 64; ++k) pos.board[SquareOfBit(k)] = k < 20 ? SQ_BLACK : SQ_EMPTY;
    FlagStableSquares(pos.board, SQ_WHITE, flags);
    for (int k = 0; k < 64; ++k) EXPECT_EQ(flags[SquareOfBit(k)], k < 20 ? 1 : 0) << k;
}

// The full-line and neighbour step alone: on a full board every disc is stable; a lone disc with open lines
// gains nothing; whatever it is given, the result holds what it started with and only discs of its own side.
TEST_F(StableTest, PropagationKeepsWhatItIsGivenAndStaysWithinTheSide) {
    DiscMask stable = BitsMask(0);
    PropagateStableDiscs(BitsMask(~0ull), BitsMask(0), &stable);
    EXPECT_EQ(MaskBits(stable), ~0ull);
    const uint64_t black = 0xAAAAAAAAAAAAAAAAull;
    stable = BitsMask(0);
    PropagateStableDiscs(BitsMask(black), BitsMask(~black), &stable);
    EXPECT_EQ(MaskBits(stable), black);

    stable = BitsMask(0);
    PropagateStableDiscs(BitsMask(Bit(27)), BitsMask(Bit(28)), &stable);
    EXPECT_EQ(MaskBits(stable), 0u);

    std::mt19937 rng(83);
    for (int trial = 0; trial < 200; ++trial) {
        uint64_t own = 0, opp = 0;
        for (int k = 0; k < 64; ++k) {
            const unsigned r = rng() % 3;
            if (r == 0) own |= Bit(k);
            if (r == 1) opp |= Bit(k);
        }
        const uint64_t corners = own & (Bit(0) | Bit(7) | Bit(56) | Bit(63));
        stable = BitsMask(corners);
        PropagateStableDiscs(BitsMask(own), BitsMask(opp), &stable);
        const uint64_t grown = MaskBits(stable);
        EXPECT_EQ(grown & corners, corners) << trial;
        EXPECT_EQ(grown & ~own, 0u) << trial;
    }
}

} // namespace
