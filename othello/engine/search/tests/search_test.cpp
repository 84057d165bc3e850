// Move order, principal variation and assessments: the order lists' invariants, the PV walks leaving the
// board as they found it, and the assessment arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "othello/engine/core/board.h"
#include "othello/engine/core/counters.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/random.h"
#include "othello/engine/search/search.h"
#include "othello/engine/tests/test_support.h"

namespace {

std::vector<int> OrderOf(int ply) {
    return std::vector<int>(pos.move_order[ply], pos.move_order[ply] + 60);
}

std::vector<int> CompletedPv() {
    return std::vector<int>(search_state.completed_pv,
                            search_state.completed_pv + search_state.completed_pv_length);
}

std::vector<int> Row0() {
    return std::vector<int>(search_state.pv[0], search_state.pv[0] + search_state.pv_length[0]);
}

struct BoardSnapshot {
    std::vector<int> cells;
    int placed;
    uint32_t hi, lo;
    int** undo;
    static BoardSnapshot Take() {
        return BoardSnapshot{std::vector<int>(pos.board, pos.board + 100), pos.placed_count, pos.hash_hi,
                             pos.hash_lo, pos.undo_top};
    }
    bool operator==(const BoardSnapshot& o) const {
        return cells == o.cells && placed == o.placed && hi == o.hi && lo == o.lo && undo == o.undo;
    }
};

using test_support::SetUpPosition;
using test_support::START_POSITION;

// Black a1 takes b1; White then has no move (its only other disc g8 is walled in by Black), and Black
// plays again at h8, which ends the game.
const char* const PASS_POSITION = "-OXXXXXX"
                                  "XXXXXXXX"
                                  "XXXXXXXX"
                                  "XXXXXXXX"
                                  "XXXXXXXX"
                                  "XXXXXXXX"
                                  "XXXXXXXX"
                                  "XXXXXXO-";

class SearchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (hashing.transposition_table == nullptr) AllocateTranspositionTable(10);
    }
    void SetUp() override {
        SeedRandom(1);
        DrawHashCodes(DraftClearing::CLEAR_DRAFTS);
        ResetUndoStack();
        ResetMoveOrder();
        std::memset(search_state.move_scores, 0, sizeof search_state.move_scores);
        ClearPv();
        SetUpPosition(START_POSITION, SQ_BLACK);
    }
    void TearDown() override { SetNaturalMoveOrder(); } // the order other tests start from
};

TEST_F(SearchTest, ResetGivesTheFixedSquareOrderAtEveryPly) {
    std::vector<int> sorted(SQUARE_ORDER, SQUARE_ORDER + 60);
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> playing;
    for (int row = 1; row <= 8; row++)
        for (int column = 1; column <= 8; column++)
            if (!((row == 4 || row == 5) && (column == 4 || column == 5)))
                playing.push_back(10 * row + column);
    EXPECT_EQ(sorted, playing); // every non-centre square once
    const std::vector<int> fixed(SQUARE_ORDER, SQUARE_ORDER + 60);
    EXPECT_EQ(std::vector<int>(fixed.begin(), fixed.begin() + 4), (std::vector<int>{11, 18, 81, 88}));
    EXPECT_EQ(std::vector<int>(fixed.end() - 4, fixed.end()), (std::vector<int>{22, 27, 72, 77}));
    pos.move_order[37][5] = 99;
    search_state.order_prepared[12] = 1;
    ResetMoveOrder();
    for (int ply = 0; ply <= 60; ply++) {
        EXPECT_EQ(OrderOf(ply), fixed) << "ply " << ply;
        EXPECT_EQ(search_state.order_prepared[ply], 0);
    }
    search_state.assessment_negate = 1;
    InitMoveOrder();
    EXPECT_EQ(search_state.assessment_negate, 0);
}

// Each ply's list is marked with its own first square so a copy shows where it came from.
TEST_F(SearchTest, PrepareInheritsFromTheNearestPreparedPlyOfTheSameParity) {
    struct Case {
        std::vector<int> prepared;
        int ply;
        int expected_source; // the ply whose list ply ends with
    };
    const Case cases[] = {
        {{10, 8}, 12, 10},                           // nearest same-parity ply wins
        {{8}, 12, 8},                                // two plies further down
        {{11, 9}, 12, 12},                           // only other-parity plies: unchanged
        {{}, 12, 12},      {{0}, 2, 0}, {{5}, 0, 0}, // ply 0 learns from nothing
    };
    for (const Case& c : cases) {
        ResetMoveOrder();
        for (int ply = 0; ply <= 60; ply++) pos.move_order[ply][0] = 1000 + ply;
        for (int ply : c.prepared) search_state.order_prepared[ply] = 1;
        PrepareMoveOrder(c.ply);
        EXPECT_EQ(pos.move_order[c.ply][0], 1000 + c.expected_source) << "ply " << c.ply;
        EXPECT_EQ(search_state.order_prepared[c.ply], 1);
        // A second call changes nothing, even after the source has moved on.
        if (c.expected_source != c.ply) {
            pos.move_order[c.expected_source][0] = 7;
            PrepareMoveOrder(c.ply);
            EXPECT_EQ(pos.move_order[c.ply][0], 1000 + c.expected_source);
        }
    }
    PrepareMoveOrder(61); // beyond the last ply: nothing, and nothing written out of bounds
    PrepareMoveOrder(-1);
}

TEST_F(SearchTest, PromoteMovesOnePlaceForwardAtTheCurrentPly) {
    pos.placed_count = 7;
    const std::vector<int> before = OrderOf(7);
    PromoteMove(0);
    EXPECT_EQ(OrderOf(7), before);
    PromoteMove(9);
    std::vector<int> expected = before;
    std::swap(expected[8], expected[9]);
    EXPECT_EQ(OrderOf(7), expected);
    EXPECT_EQ(OrderOf(6), before); // other plies untouched
}

TEST_F(SearchTest, CompactMovesOccupiedSquaresBackBeyondThePinnedHead) {
    // Occupy squares from both parts of the list.
    const std::vector<int> before = OrderOf(3);
    for (int i : {2, 10, 24, 30, 31, 58}) pos.board[before[i]] = SQ_BLACK;
    CompactMoveOrder(3);
    const std::vector<int> after = OrderOf(3);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 24, after.begin()));
    std::vector<int> empty, occupied;
    for (int i = 24; i < 60; i++) (pos.board[before[i]] == SQ_EMPTY ? empty : occupied).push_back(before[i]);
    empty.insert(empty.end(), occupied.begin(), occupied.end());
    EXPECT_TRUE(std::equal(empty.begin(), empty.end(), after.begin() + 24));
}

TEST_F(SearchTest, MoveListOrderingByScore) {
    pos.placed_count = 2;
    const int moves[] = {34, 43, 56, 65, 12};
    const int scores[] = {5, 9, 5, 9, -3};
    auto load = [&] {
        for (int i = 0; i < 5; i++) {
            pos.ply_moves[2][i] = moves[i];
            search_state.move_scores[2][moves[i]] = scores[i];
        }
        pos.ply_moves[2][5] = -1;
    };
    auto list = [] { return std::vector<int>(pos.ply_moves[2], pos.ply_moves[2] + 5); };
    load();
    SortMovesByScore(5);
    EXPECT_EQ(list(), (std::vector<int>{43, 65, 34, 56, 12})); // ties keep their order
    load();
    EXPECT_EQ(SelectBestMove(0, 5), 43); // the first of two best
    EXPECT_EQ(list(), (std::vector<int>{43, 34, 56, 65, 12}));
    EXPECT_EQ(SelectBestMove(1, 5), 65);
    EXPECT_EQ(list(), (std::vector<int>{43, 65, 56, 34, 12}));
    load();
    EXPECT_EQ(MoveToFront(65, 5), 1);
    EXPECT_EQ(list(), (std::vector<int>{65, 34, 43, 56, 12}));
    EXPECT_EQ(MoveToFront(12, 3), 0); // not among the first three
    EXPECT_EQ(list(), (std::vector<int>{65, 34, 43, 56, 12}));
}

TEST_F(SearchTest, TerminalScoreGivesEmptiesToTheWinner) {
    struct Case {
        int black, white, side, expected;
    };
    const Case cases[] = {
        {40, 20, SQ_BLACK, 29000 + 24}, {40, 20, SQ_WHITE, -29000 - 24}, {32, 32, SQ_BLACK, 0},
        {30, 30, SQ_WHITE, 0},          {13, 0, SQ_BLACK, 29064},        {13, 0, SQ_WHITE, -29064},
        {33, 31, SQ_BLACK, 29002},
    };
    for (const Case& c : cases) {
        pos.placed_count = 50;
        pos.black_discs[50] = c.black;
        pos.white_discs[50] = c.white;
        ClearBigCount(&counters.eval_count);
        EXPECT_EQ(TerminalScore(c.side), c.expected) << c.black << "-" << c.white;
        EXPECT_EQ(BigCountValue(&counters.eval_count), 1.0);
    }
}

TEST_F(SearchTest, FillPvMakesPassesExplicitAndRestoresTheBoard) {
    SetUpPosition(PASS_POSITION, SQ_BLACK);
    const BoardSnapshot before = BoardSnapshot::Take();
    const int line[] = {11, 88};
    SetPv(line, 2);
    FillPvToEnd(SQ_BLACK);
    EXPECT_EQ(CompletedPv(), (std::vector<int>{11, PASS_MOVE, 88}));
    EXPECT_TRUE(BoardSnapshot::Take() == before);
    EXPECT_EQ(Row0(), (std::vector<int>{11, 88}));
}

// A stored line can go stale (a solve, then a take-back or a lower level): the line ends at the first move
// neither side can play, and the program goes on.
TEST_F(SearchTest, FillPvStopsAtAMoveNeitherSideCanPlay) {
    struct Case {
        std::vector<int> line;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{56, 56}, {56}},            // the square is taken by then
        {{56, 11, 64}, {56}},        // a corner nobody can reach, then a good move
        {{11}, {}},                  // unplayable from the start
        {{56, 0, 99}, {56}},         // values off the board
        {{56, 64, 33}, {56, 64, 33}} // a sound line is kept whole
    };
    for (const Case& c : cases) {
        SetUpPosition(START_POSITION, SQ_BLACK);
        const BoardSnapshot before = BoardSnapshot::Take();
        SetPv(c.line.data(), static_cast<int>(c.line.size()));
        FillPvToEnd(SQ_BLACK);
        EXPECT_EQ(CompletedPv(), c.expected);
        EXPECT_TRUE(BoardSnapshot::Take() == before);
    }
}

TEST_F(SearchTest, ExtendPvFollowsUsableTableEntries) {
    // The table: after f5 White's best is d6 (exact, draft 3); after f5 d6 Black's best is c3 but only as a
    // lower bound from a selective search.
    SetUpPosition(START_POSITION, SQ_BLACK);
    ApplyMove(SQ_BLACK, 56, HashUpdate::HASH_UPDATED);
    StoreTransposition(TableSlots::MIDGAME_SLOTS, 0, 64, TT_MIDGAME | TT_EXACT, 3, 0);
    ApplyMove(SQ_WHITE, 64, HashUpdate::HASH_UPDATED);
    StoreTransposition(TableSlots::MIDGAME_SLOTS, 0, 33, TT_MIDGAME | TT_LOWER, 3, 1);
    RetractMove(SQ_WHITE, 64);
    RetractMove(SQ_BLACK, 56);

    struct Case {
        int flag_mask, max_selectivity;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {TT_EXACT, 12345678, {56, 64}},
        {TT_EXACT | TT_LOWER, 12345678, {56, 64, 33}},
        {TT_EXACT | TT_LOWER, 0, {56, 64}},
        {TT_LOWER, 12345678, {56}},
    };
    for (const Case& c : cases) {
        const BoardSnapshot before = BoardSnapshot::Take();
        const int first[] = {56, 34};
        SetPv(first, 2);
        ExtendPvFromTable(SQ_BLACK, TableSlots::MIDGAME_SLOTS, c.flag_mask, c.max_selectivity);
        EXPECT_EQ(Row0(), c.expected);
        EXPECT_TRUE(BoardSnapshot::Take() == before);
    }
    // Entries stored in midgame mode are not seen in endgame mode.
    const int first[] = {56};
    SetPv(first, 1);
    ExtendPvFromTable(SQ_BLACK, TableSlots::ENDGAME_SLOTS, TT_EXACT, 12345678);
    EXPECT_EQ(Row0(), (std::vector<int>{56}));
}

TEST_F(SearchTest, ExtendPvWithAnEmptyTableKeepsTheFirstMoveOnly) {
    const int first[] = {56, 64, 33};
    SetPv(first, 3);
    ExtendPvFromTable(SQ_BLACK, TableSlots::MIDGAME_SLOTS, TT_EXACT, 12345678);
    EXPECT_EQ(Row0(), (std::vector<int>{56}));
    ClearPv();
    ExtendPvFromTable(SQ_BLACK, TableSlots::MIDGAME_SLOTS, TT_EXACT, 12345678);
    EXPECT_EQ(Row0(), std::vector<int>{});
}

// When the first PV move belongs to the other side, the walk passes first; the caller's hash must still be
// the one it had.
TEST_F(SearchTest, ExtendPvAfterALeadingPassLeavesTheHashAsItWas) {
    SetUpPosition(PASS_POSITION, SQ_WHITE);
    const BoardSnapshot before = BoardSnapshot::Take();
    const int first[] = {11};
    SetPv(first, 1);
    ExtendPvFromTable(SQ_WHITE, TableSlots::MIDGAME_SLOTS, TT_EXACT, 12345678);
    EXPECT_EQ(Row0(), (std::vector<int>{11}));
    EXPECT_TRUE(BoardSnapshot::Take() == before);
}

TEST_F(SearchTest, PvRowZeroAccessors) {
    const int line[] = {56, 64, 33};
    SetPv(line, 3);
    int out[64];
    int count = -1;
    GetPv(out, &count);
    EXPECT_EQ(std::vector<int>(out, out + count), (std::vector<int>{56, 64, 33}));
    ClearPv();
    GetPv(out, &count);
    EXPECT_EQ(count, 0);
}

TEST_F(SearchTest, NegatedPublicationTurnsTheAssessmentAround) {
    struct Case {
        int outcome, score, expected_outcome, expected_score;
    };
    const Case cases[] = {
        {OUTCOME_WIN, 384, OUTCOME_LOSS, -384},
        {OUTCOME_LOSS, -128, OUTCOME_WIN, 128},
        {OUTCOME_DRAW, 0, OUTCOME_DRAW, 0},
        {OUTCOME_OPEN, 250, OUTCOME_OPEN, -250},
    };
    for (const Case& c : cases) {
        Assessment a;
        MakeAssessment(&a, CAT_EXACT, c.outcome, c.score, 0.5, 9, BookBased::FROM_BOOK);
        SetAssessmentNegate(Switch::SWITCH_ON);
        SetCurrentAssessment(&a);
        Assessment out;
        GetCurrentAssessment(&out);
        EXPECT_EQ(out.outcome, c.expected_outcome);
        EXPECT_EQ(out.score, c.expected_score);
        EXPECT_EQ(out.category, CAT_EXACT);
        EXPECT_EQ(out.depth_reached, 9);
        EXPECT_EQ(out.certainty, 0.5);
        EXPECT_EQ(out.book_based, 1);
        SetAssessmentNegate(Switch::SWITCH_OFF);
        SetCurrentAssessment(&a);
        GetCurrentAssessment(&out);
        EXPECT_EQ(out.outcome, c.outcome);
        EXPECT_EQ(out.score, c.score);
    }
}

TEST_F(SearchTest, AssessmentValueTable) {
    struct Case {
        int category, outcome, score;
        double certainty, expected;
    };
    const Case cases[] = {
        {CAT_MIDGAME, OUTCOME_OPEN, -200, 0.0, -1.5625},
        {CAT_EXACT, OUTCOME_WIN, 512, 0.0, 4.0},
        {CAT_WLD, OUTCOME_WIN, 256, 0.0, 1.99},
        {CAT_WLD, OUTCOME_WIN, 384, 0.0, 2.99},
        {CAT_WLD, OUTCOME_LOSS, -256, 0.0, -1.99},
        {CAT_WLD, OUTCOME_LOSS, -384, 0.0, -2.99},
        {CAT_WLD, OUTCOME_DRAW, 0, 0.0, 0.0},
        {CAT_SELECTIVE, OUTCOME_WIN, 128, 0.954, 1.954},
        {CAT_SELECTIVE, OUTCOME_DRAW, 0, 0.954, 0.954 - 1.0},
        {CAT_SELECTIVE, OUTCOME_LOSS, -128, 0.954, -1.954},
        {CAT_SELECTIVE, OUTCOME_OPEN, 0, 0.954, 0.0},
        {CAT_FIXED, OUTCOME_OPEN, 900, 0.0, 0.0},
        {CAT_PASS, OUTCOME_OPEN, 900, 0.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(AssessmentValue(c.category, c.outcome, c.score, c.certainty), c.expected)
            << c.category << "/" << c.outcome << "/" << c.score;
}

TEST_F(SearchTest, HintMove) {
    EXPECT_EQ(GetHintMove(), 0);
    SetHintMove(43);
    EXPECT_EQ(GetHintMove(), 43);
    EXPECT_EQ(search_state.hint_move, 43);
    ClearHintMove();
    EXPECT_EQ(GetHintMove(), 0);
}

} // namespace
