// Perft from the start position against the published counts, and on hand-checked edge positions and
// random positions against the plain reference model.
#include <gtest/gtest.h>

#include <cstring>

#include "othello/engine/core/board.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/perft.h"
#include "othello/engine/core/random.h"
#include "othello/engine/tests/reference_board.h"
#include "othello/engine/tests/test_support.h"

namespace {

const uint64_t PUBLISHED[] = {1, 4, 12, 56, 244, 1396, 8200, 55092, 390216};

using Saved = test_support::EngineSnapshot;

Saved Save() {
    return Saved::Take();
}

void ExpectUnchanged(const Saved& s) {
    EXPECT_TRUE(Saved::Take() == s) << "board, placed_count, hash or undo stack changed";
}

} // namespace

class PerftTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::DrawTestKeys();
        SetNaturalMoveOrder();
    }
};

// With the hash table and without it, the counts are the published ones and the position is left as found.
TEST_F(PerftTest, PublishedCountsToDepth8WithAndWithoutTheTable) {
    const struct {
        const char* mode;
        PerftMoves moves;
    } modes[] = {{"hashed", PerftMoves::HASHED}, {"unhashed", PerftMoves::UNHASHED}};
    for (const auto& m : modes) {
        test_support::SetUpPosition(test_support::START_POSITION, SQ_BLACK);
        Saved before = Save();
        for (int depth = 0; depth <= 8; ++depth)
            EXPECT_EQ(Perft(depth, SQ_BLACK, m.moves), PUBLISHED[depth]) << m.mode << ", depth " << depth;
        ExpectUnchanged(before);
    }
}

TEST_F(PerftTest, APassIsOnePly) {
    // Black (b2 alone) must pass; White's one move a1 takes Black's last disc and ends the game.
    test_support::SetUpPosition("--------"
                                "-X------"
                                "--O-----"
                                "---OO---"
                                "---OO---"
                                "-----O--"
                                "------O-"
                                "-------O",
                                SQ_BLACK);
    for (int depth = 1; depth <= 5; ++depth)
        EXPECT_EQ(Perft(depth, SQ_BLACK, PerftMoves::HASHED), 1u) << depth;
    // From White's side: depth 1 is a1 alone.
    ComputePositionHash(SQ_WHITE, pos.board);
    EXPECT_EQ(Perft(1, SQ_WHITE, PerftMoves::HASHED), 1u);
}

TEST_F(PerftTest, PassThenSeveralReplies) {
    // Black to move has none: its discs a1 and h1 border no White run that ends at an empty square.
    // White's moves: b1 (flanking a1? no: a1 is a corner) ... checked against the reference model.
    test_support::SetUpPosition("X------X"
                                "--------"
                                "--------"
                                "---OO---"
                                "---OX---"
                                "--------"
                                "--------"
                                "--------",
                                SQ_BLACK);
    ListLegalMoves(SQ_BLACK);
    int black_moves = pos.ply_move_count[pos.placed_count];
    reference::Position ref = reference::FromEngineBoard();
    EXPECT_EQ(black_moves, reference::CountLegal(ref, SQ_BLACK));
    for (int depth = 1; depth <= 5; ++depth)
        EXPECT_EQ(Perft(depth, SQ_BLACK, PerftMoves::HASHED), reference::Perft(ref, SQ_BLACK, depth))
            << depth;
}

TEST_F(PerftTest, FinishedGamesAreOneLeaf) {
    test_support::SetUpPosition("XXXXXXXX"
                                "XOOOOOOX"
                                "XOXXXXOX"
                                "XOXOOXOX"
                                "XOXOOXOX"
                                "XOXXXXOX"
                                "XOOOOOOX"
                                "XXXXXXXX",
                                SQ_BLACK);
    for (int depth = 0; depth <= 4; ++depth) EXPECT_EQ(Perft(depth, SQ_BLACK, PerftMoves::HASHED), 1u);
    // One empty square left, h8; g8 White and f8 Black: Black fills it, then the board is full.
    test_support::SetUpPosition("XXXXXXXX"
                                "XOOOOOOX"
                                "XOXXXXOX"
                                "XOXOOXOX"
                                "XOXOOXOX"
                                "XOXXXXOX"
                                "XOOOOOOX"
                                "XXXXXXO-",
                                SQ_BLACK);
    EXPECT_EQ(Perft(1, SQ_BLACK, PerftMoves::HASHED), 1u);
    EXPECT_EQ(Perft(2, SQ_BLACK, PerftMoves::HASHED), 1u);
    // White to move there has no move (h8 would need Black runs closed by White): White passes, Black
    // plays h8: still one leaf at every depth.
    ComputePositionHash(SQ_WHITE, pos.board);
    EXPECT_EQ(Perft(1, SQ_WHITE, PerftMoves::HASHED), 1u);
    EXPECT_EQ(Perft(3, SQ_WHITE, PerftMoves::HASHED), 1u);
    // A game that ends early (all White discs taken) below the root: after Black's only move, White has
    // no disc left.
    test_support::SetUpPosition("--------"
                                "--------"
                                "--------"
                                "---XX---"
                                "---XO---"
                                "-----X--"
                                "--------"
                                "--------",
                                SQ_WHITE);
    reference::Position ref = reference::FromEngineBoard();
    for (int depth = 1; depth <= 6; ++depth)
        EXPECT_EQ(Perft(depth, SQ_WHITE, PerftMoves::HASHED), reference::Perft(ref, SQ_WHITE, depth))
            << depth;
}

TEST_F(PerftTest, CornerMoveInSeveralDirections) {
    test_support::SetUpPosition("-OOX----"
                                "OO------"
                                "O-O-----"
                                "O--XO---"
                                "X--OX---"
                                "--------"
                                "--------"
                                "--------",
                                SQ_BLACK);
    reference::Position ref = reference::FromEngineBoard();
    for (int depth = 1; depth <= 4; ++depth)
        EXPECT_EQ(Perft(depth, SQ_BLACK, PerftMoves::HASHED), reference::Perft(ref, SQ_BLACK, depth))
            << depth;
}

TEST_F(PerftTest, RandomGamePositionsAgreeWithTheReference) {
    SeedRandom(31337);
    for (int game = 0; game < 40; ++game) {
        test_support::SetUpPosition(test_support::START_POSITION, SQ_BLACK);
        int side = SQ_BLACK;
        int plies = 10 + NextRandom() % 48;
        for (int i = 0; i < plies; ++i) {
            ListLegalMoves(side);
            int count = pos.ply_move_count[pos.placed_count];
            if (count == 0) {
                side = OpponentOf(side);
                ListLegalMoves(side);
                count = pos.ply_move_count[pos.placed_count];
                if (count == 0) break;
            }
            ApplyMove(side, pos.ply_moves[pos.placed_count][NextRandom() % count], HashUpdate::HASH_UPDATED);
            side = OpponentOf(side);
        }
        ComputePositionHash(side, pos.board);
        Saved before = Save();
        reference::Position ref = reference::FromEngineBoard();
        for (int depth = 1; depth <= 3; ++depth)
            ASSERT_EQ(Perft(depth, side, game % 2 == 0 ? PerftMoves::HASHED : PerftMoves::UNHASHED),
                      reference::Perft(ref, side, depth))
                << game << " " << depth;
        ExpectUnchanged(before);
    }
}
