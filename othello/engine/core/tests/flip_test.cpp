// Flipping, the undo stack, ApplyMove / RetractMove and their unhashed variants.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "othello/engine/core/board.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/random.h"
#include "othello/engine/tests/reference_board.h"
#include "othello/engine/tests/test_support.h"

namespace {

// Everything a made-and-taken-back move must leave as it found it.
struct Snapshot {
    // A copy of the whole 100-cell board array indexed 10 * row + column, which includes cells
    // outside rows and columns 1–8.
    int cells[100];
    int placed;
    uint32_t hi, lo;
    // The undo stack holds pointers to board cells, so its top is an int**.
    int** top;
    int black, white;

    // Only the disc counts for the current placed_count are recorded, since a made-and-retracted
    // move should leave that entry unchanged.
    static Snapshot Take() {
        Snapshot s;
        std::memcpy(s.cells, pos.board, sizeof s.cells);
        s.placed = pos.placed_count;
        s.hi = pos.hash_hi;
        s.lo = pos.hash_lo;
        s.top = pos.undo_top;
        s.black = pos.black_discs[pos.placed_count];
        s.white = pos.white_discs[pos.placed_count];
        return s;
    }
    ::testing::AssertionResult Matches() const {
        if (std::memcmp(cells, pos.board, sizeof cells) != 0)
            return ::testing::AssertionFailure() << "board differs";
        if (placed != pos.placed_count) return ::testing::AssertionFailure() << "placed_count differs";
        if (hi != pos.hash_hi || lo != pos.hash_lo) return ::testing::AssertionFailure() << "hash differs";
        if (top != pos.undo_top) return ::testing::AssertionFailure() << "undo_top differs";
        if (black != pos.black_discs[pos.placed_count] || white != pos.white_discs[pos.placed_count])
            return ::testing::AssertionFailure() << "disc counts differ";
        return ::testing::AssertionSuccess();
    }
};

// Black on a1 (11) captures b1 and c1 (12, 13) up to d1. It also captures a2, a3 and a4 (21, 31,
// 41) up to a5, and b2 and c3 (22, 33) up to d4. That makes 7 discs, while the White discs on 45
// and 54 lie on no line from a1.
const char* const CORNER_POSITION = "-OOX----"
                                    "OO------"
                                    "O-O-----"
                                    "O--XO---"
                                    "X--OX---"
                                    "--------"
                                    "--------"
                                    "--------";

// Each of the 64 characters is drawn uniformly from X, O and empty. The four centre entries (text
// index 8 * (row - 1) + column - 1) are then forced to a disc, and the text is terminated at 64.
void RandomPosition(char* text) {
    for (int k = 0; k < 64; ++k) text[k] = "XO-"[NextRandom() % 3];
    for (int k : {27, 28, 35, 36}) text[k] = (NextRandom() & 1) ? 'X' : 'O';
    text[64] = '\0';
}

} // namespace

class FlipTest : public ::testing::Test {
protected:
    // Runs before each test so the hashing keys read by the hashed variants and by
    // ComputePositionHash are in place.
    void SetUp() override { test_support::DrawTestKeys(); }
};

TEST_F(FlipTest, AMoveThatCapturesNothingChangesNothing) {
    test_support::SetUpPosition(test_support::START_POSITION, SQ_BLACK);
    Snapshot before = Snapshot::Take();
    // a1 captures nothing in the start position, so 0 is returned and the board and undo stack
    // stay untouched.
    EXPECT_EQ(CaptureDiscs(11, SQ_BLACK), 0);
    EXPECT_TRUE(before.Matches());
    // Presetting the pending words to all ones shows that the hashed variant resets them to zero
    // even when nothing flips.
    pos.pending_flip_hi = pos.pending_flip_lo = 0xFFFFFFFFu;
    EXPECT_EQ(CaptureDiscsHashed(11, SQ_BLACK, SQ_WHITE), 0);
    EXPECT_EQ(pos.pending_flip_hi, 0u);
    EXPECT_EQ(pos.pending_flip_lo, 0u);
    EXPECT_TRUE(before.Matches());
    // For either hash mode, a square with no capture returns 0 without placing a disc, moving
    // placed_count or touching the hash.
    for (HashUpdate hashed : {HashUpdate::HASH_UNCHANGED, HashUpdate::HASH_UPDATED}) {
        EXPECT_EQ(ApplyMove(SQ_BLACK, 35, hashed), 0); // e3 is White's move, not Black's
        EXPECT_TRUE(before.Matches());
    }
    EXPECT_EQ(ApplyMoveUnhashed(SQ_BLACK, 88), 0);
    EXPECT_TRUE(before.Matches());
}

TEST_F(FlipTest, CornerMoveFlipsInThreeDirections) {
    test_support::SetUpPosition(CORNER_POSITION, SQ_BLACK);
    // The start of the undo stack is remembered so the number of pushed entries can be counted,
    // one per flipped disc.
    int** start = pos.undo_top;
    EXPECT_EQ(CaptureDiscs(11, SQ_BLACK), 7);
    EXPECT_EQ(pos.undo_top - start, 7);
    const int flipped[] = {12, 13, 21, 31, 41, 22, 33};
    for (int s : flipped) EXPECT_EQ(pos.board[s], SQ_BLACK) << s;
    EXPECT_EQ(pos.board[11], SQ_EMPTY); // the square itself is not set
    EXPECT_EQ(pos.board[45], SQ_WHITE);
    EXPECT_EQ(pos.board[54], SQ_WHITE);
    // RestoreFlips pops that many entries and sets each referenced cell back to the given colour,
    // White here, because the flipped discs were White's.
    RestoreFlips(7, SQ_WHITE);
    EXPECT_EQ(pos.undo_top, start);

    // The same through the hashed variant, with the pending words.
    uint32_t hi = 0, lo = 0;
    // The expected pending words are the XOR of the flip codes of the seven flipped squares; the
    // order of flipping does not matter for XOR.
    for (int s : flipped) {
        hi ^= hashing.flip_code_hi[s];
        lo ^= hashing.flip_code_lo[s];
    }
    EXPECT_EQ(CaptureDiscsHashed(11, SQ_BLACK, SQ_WHITE), 7);
    EXPECT_EQ(pos.pending_flip_hi, hi);
    EXPECT_EQ(pos.pending_flip_lo, lo);
    RestoreFlips(7, SQ_WHITE);

    // And as a whole move: counts and hash.
    test_support::SetUpPosition(CORNER_POSITION, SQ_BLACK);
    int p = pos.placed_count;
    EXPECT_EQ(ApplyMove(SQ_BLACK, 11, HashUpdate::HASH_UPDATED), 7);
    EXPECT_EQ(pos.placed_count, p + 1);
    EXPECT_EQ(pos.board[11], SQ_BLACK);
    // Black gains the 7 flipped discs plus the placed one, 8 in all, and White loses 7. Counts are
    // stored per ply at index placed_count.
    EXPECT_EQ(pos.black_discs[p + 1], pos.black_discs[p] + 8);
    EXPECT_EQ(pos.white_discs[p + 1], pos.white_discs[p] - 7);
    EXPECT_EQ(pos.black_discs[p + 1], DiscsOfColour(SQ_BLACK));
    // The flip count is recorded at the ply the move was made from, not the new one.
    EXPECT_EQ(pos.flips_at_ply[p], 7);
    uint32_t incremental_hi = pos.hash_hi, incremental_lo = pos.hash_lo;
    // Recomputing from scratch with White to move must match the incremental hash, which must
    // therefore include the placed disc, the flips and the change of side.
    ComputePositionHash(SQ_WHITE, pos.board);
    EXPECT_EQ(incremental_hi, pos.hash_hi);
    EXPECT_EQ(incremental_lo, pos.hash_lo);
}

// Six White discs on b1–g1 (12–17) are bracketed by Black on h1 (18).
TEST_F(FlipTest, RunOfSixIsFlippedFromTheFarEnd) {
    test_support::SetUpPosition("-OOOOOOX"
                                "--------"
                                "--------"
                                "---OX---"
                                "---XO---"
                                "--------"
                                "--------"
                                "--------",
                                SQ_BLACK);
    int** start = pos.undo_top;
    EXPECT_EQ(CaptureDiscs(11, SQ_BLACK), 6);
    // Turned one by one from the far end back towards the square.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(start[i], &pos.board[17 - i]);
    RestoreFlips(6, SQ_WHITE);
    EXPECT_EQ(CaptureDiscsHashed(11, SQ_BLACK, SQ_WHITE), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(start[i], &pos.board[17 - i]);
    RestoreFlips(6, SQ_WHITE);
    // After both variants are restored, the whole run is White again.
    for (int s = 12; s <= 17; ++s) EXPECT_EQ(pos.board[s], SQ_WHITE);
}

TEST_F(FlipTest, RestoreFlipsOfZeroChangesNothing) {
    test_support::SetUpPosition(CORNER_POSITION, SQ_BLACK);
    Snapshot before = Snapshot::Take();
    RestoreFlips(0, SQ_WHITE);
    EXPECT_TRUE(before.Matches());
}

// Across 300 random positions, every empty cell whose direction_class is nonzero is tried for both
// sides. The plain and hashed captures are compared with each other and with the reference board.
TEST_F(FlipTest, BothVariantsFlipTheSameDiscsEverywhere) {
    SeedRandom(99);
    char text[65];
    for (int trial = 0; trial < 300; ++trial) {
        RandomPosition(text);
        test_support::SetUpPosition(text, SQ_BLACK);
        reference::Position ref = reference::FromEngineBoard();
        for (int square = 11; square <= 88; ++square) {
            if (direction_class[square] == 0 || pos.board[square] != SQ_EMPTY) continue;
            for (int side : {SQ_BLACK, SQ_WHITE}) {
                int before[100];
                std::memcpy(before, pos.board, sizeof before);
                int** start = pos.undo_top;
                int plain = CaptureDiscs(square, side);
                ASSERT_EQ(pos.undo_top - start, plain);
                int after_plain[100];
                std::memcpy(after_plain, pos.board, sizeof after_plain);
                // The restore colour is the opponent's, because every flipped disc belonged to the
                // opponent.
                RestoreFlips(plain, OpponentOf(side));
                ASSERT_EQ(std::memcmp(before, pos.board, sizeof before), 0);
                ASSERT_EQ(pos.undo_top, start);

                int hashed = CaptureDiscsHashed(square, side, OpponentOf(side));
                ASSERT_EQ(hashed, plain) << text << " square " << square << " side " << side;
                ASSERT_EQ(std::memcmp(after_plain, pos.board, sizeof after_plain), 0)
                    << text << " square " << square;
                // CaptureDiscsHashed does not set the target cell, so the cells that differ from
                // before are exactly the flipped ones. The expected pending words are rebuilt from
                // them.
                uint32_t hi = 0, lo = 0;
                for (int s = 0; s < 100; ++s) {
                    if (pos.board[s] != before[s]) {
                        hi ^= hashing.flip_code_hi[s];
                        lo ^= hashing.flip_code_lo[s];
                    }
                }
                ASSERT_EQ(pos.pending_flip_hi, hi);
                ASSERT_EQ(pos.pending_flip_lo, lo);
                RestoreFlips(hashed, OpponentOf(side));
                ASSERT_EQ(std::memcmp(before, pos.board, sizeof before), 0);

                reference::Position played = ref;
                // The reference board numbers squares 0–63, so 10 * row + column becomes 8 * (row
                // - 1) + column - 1. For example, 11 gives 0, 45 gives 28 and 88 gives 63.
                int expected = reference::Play(&played, 8 * (square / 10 - 1) + square % 10 - 1, side, true);
                ASSERT_EQ(plain, expected) << text << " square " << square << " side " << side;
            }
        }
    }
}

// Random playouts: at every position each legal move is made and taken back with all three make/unmake
// pairs, the hash is compared with a from-scratch computation, and at the end the whole line is unwound.
TEST_F(FlipTest, RandomPlayoutsRestoreEverything) {
    // A fixed seed makes the 200 games repeat exactly from run to run.
    SeedRandom(7);
    for (int game = 0; game < 200; ++game) {
        test_support::SetUpPosition(test_support::START_POSITION, SQ_BLACK);
        Snapshot start = Snapshot::Take();
        // Each turn is recorded so the game can be unwound in reverse. hashed_line records which
        // make variant was used, so the matching retract can be chosen.
        std::vector<std::pair<int, int>> line; // (side, square); square -1 for a pass
        std::vector<bool> hashed_line;
        int side = SQ_BLACK;
        int passes = 0;
        // The game ends after two passes in a row.
        while (passes < 2) {
            ListLegalMoves(side);
            int p = pos.placed_count;
            int count = pos.ply_move_count[p];
            // CountMoves must agree with the number of moves ListLegalMoves stored for this ply.
            ASSERT_EQ(CountMoves(side, 60 - p), count);
            if (count == 0) {
                ++passes;
                // A pass only toggles the side-to-move key, and a from-scratch hash with the
                // opponent to move must equal the toggled hash.
                pos.hash_hi ^= hashing.side_toggle_hi;
                pos.hash_lo ^= hashing.side_toggle_lo;
                uint32_t hi = pos.hash_hi, lo = pos.hash_lo;
                ComputePositionHash(OpponentOf(side), pos.board);
                ASSERT_EQ(pos.hash_hi, hi);
                ASSERT_EQ(pos.hash_lo, lo);
                line.push_back({side, -1});
                hashed_line.push_back(true);
                side = OpponentOf(side);
                continue;
            }
            passes = 0;
            std::vector<int> moves(pos.ply_moves[p], pos.ply_moves[p] + count);
            Snapshot here = Snapshot::Take();
            for (int move : moves) {
                int flips = ApplyMove(side, move, HashUpdate::HASH_UPDATED);
                ASSERT_GT(flips, 0);
                ASSERT_EQ(pos.placed_count, p + 1);
                ASSERT_EQ(pos.black_discs[p + 1], DiscsOfColour(SQ_BLACK));
                ASSERT_EQ(pos.white_discs[p + 1], DiscsOfColour(SQ_WHITE));
                // Only flipped discs are pushed on the undo stack; the placed disc is not.
                ASSERT_EQ(pos.undo_top - here.top, flips);
                uint32_t hi = pos.hash_hi, lo = pos.hash_lo;
                ComputePositionHash(OpponentOf(side), pos.board);
                ASSERT_EQ(pos.hash_hi, hi);
                ASSERT_EQ(pos.hash_lo, lo);
                // ComputePositionHash overwrote the hash words, so the incremental values are put
                // back and RetractMove undoes exactly what ApplyMove applied.
                pos.hash_hi = hi;
                pos.hash_lo = lo;
                // RetractMove must bring back the board, placed_count, disc counts, hash and undo
                // top exactly as they were; Matches checks all of them.
                RetractMove(side, move);
                ASSERT_TRUE(here.Matches());

                ASSERT_EQ(ApplyMove(side, move, HashUpdate::HASH_UNCHANGED), flips);
                ASSERT_EQ(pos.hash_hi, here.hi); // unhashed ApplyMove leaves the hash alone
                RetractMove(side, move);
                ASSERT_TRUE(here.Matches());

                // The unhashed pair never touches the hash, so Matches still finds the hash
                // recorded at this position.
                ASSERT_EQ(ApplyMoveUnhashed(side, move), flips);
                ASSERT_EQ(pos.black_discs[p + 1], DiscsOfColour(SQ_BLACK));
                RetractMoveUnhashed(side, move);
                ASSERT_TRUE(here.Matches());
            }
            // One move is picked at random to continue the game, played randomly with or without
            // hashing.
            int move = moves[NextRandom() % count];
            bool hashed = (NextRandom() & 1) != 0;
            if (hashed)
                ASSERT_GT(ApplyMove(side, move, HashUpdate::HASH_UPDATED), 0);
            else
                ASSERT_GT(ApplyMoveUnhashed(side, move), 0);
            if (!hashed) ComputePositionHash(OpponentOf(side), pos.board); // keep the line's hash meaningful
            line.push_back({side, move});
            hashed_line.push_back(hashed);
            side = OpponentOf(side);
        }
        // After two passes in a row, GameInProgress reports 0.
        EXPECT_EQ(GameInProgress(), 0);
        // A whole game never leaves more than 1200 entries on the undo stack.
        EXPECT_LE(pos.undo_top - pos.undo_stack, 1200);
        // Unwind the whole line.
        for (size_t i = line.size(); i-- > 0;) {
            // A pass is unwound by toggling the side key again, since applying the same XOR twice
            // cancels it.
            if (line[i].second == -1) {
                pos.hash_hi ^= hashing.side_toggle_hi;
                pos.hash_lo ^= hashing.side_toggle_lo;
            } else if (hashed_line[i]) {
                RetractMove(line[i].first, line[i].second);
            } else {
                RetractMoveUnhashed(line[i].first, line[i].second);
                // After an unhashed retract, the hash is recomputed with the mover to play,
                // because that side was to move before this turn.
                ComputePositionHash(line[i].first, pos.board);
            }
        }
        // Once every turn is unwound, the position must equal the start in every recorded field.
        ASSERT_TRUE(start.Matches()) << "game " << game;
    }
}

TEST_F(FlipTest, ResetUndoStackEmptiesIt) {
    test_support::SetUpPosition(test_support::START_POSITION, SQ_BLACK);
    ApplyMove(SQ_BLACK, 34, HashUpdate::HASH_UPDATED);
    EXPECT_NE(pos.undo_top, pos.undo_stack);
    // ResetUndoStack moves undo_top back to the base of the stack, dropping the recorded flips.
    ResetUndoStack();
    EXPECT_EQ(pos.undo_top, pos.undo_stack);
}
