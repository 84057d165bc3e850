// The move computation: the depth schedule of an untimed request (a table, then ChooseMove itself on
// positions of those empties), passes, the book switch, a stop before any result, and the state every
// computation leaves alone.
#include <gtest/gtest.h>

#include <random>

#include "othello/engine/core/score.h"
#include "othello/engine/play/move_computation.h"
#include "othello/engine/search/midgame.h"
#include "othello/engine/search/search.h"
#include "othello/engine/tests/engine_fixture.h"

namespace {

using engine_fixture::EngineState;

class MoveComputationTest : public engine_fixture::EngineTest {};

// UntimedSchedule needs no engine tables, so this table runs without the fixture; each row gives
// the level and the number of empties, then the expected first and last midgame depth and the
// solve.
TEST(MoveComputationUntimedScheduleTest, IterationsAndSolveByLevelAndEmpties) {
    struct Row {
        int depth, exact, wld, empties;
        int first, last, solve;
    };
    // The comments work the limits through, e.g. depth 16, exact 20, wld 22 at 20 empties: min(28,
    // 16, 13) = 13, then min(18, 13, 10) = 10, so iterations 2 to 10 and an exact solve.
    const Row rows[] = {
        {4, 12, 12, 12, 2, 2, SOLVE_EXACT}, // the default level: one iteration, then the solve
        {4, 12, 12, 13, 2, 4, SOLVE_NONE},  // one square more: iterations 2 to 4, no solve
        {8, 0, 60, 40, 2, 8, SOLVE_WLD},    // min(28, 8, 33) = 8, min(18, 8, 30) = 8
        {1, 1, 1, 30, 1, 1, SOLVE_NONE},    // a single iteration at depth 1
        {2, 2, 2, 30, 2, 2, SOLVE_NONE},    // ... and at depth 2
        {3, 3, 3, 30, 2, 3, SOLVE_NONE},
        {16, 20, 22, 20, 2, 10, SOLVE_EXACT}, // min(28, 16, 13) = 13, min(18, 13, 10) = 10
        {16, 20, 22, 22, 2, 12, SOLVE_WLD},
        {24, 26, 28, 28, 2, 18, SOLVE_WLD}, // the strongest level: 18 plies before the solve
        {24, 26, 28, 26, 2, 16, SOLVE_EXACT},
        {20, 22, 24, 40, 2, 20, SOLVE_NONE},
        {8, 0, 0, 3, 2, 4, SOLVE_NONE},   // never beyond the end: 57 discs + 4 < 62
        {8, 60, 0, 5, 2, 2, SOLVE_EXACT}, // the solving levels hold the midgame at depth 2
    };
    // Each field is checked on its own, with the row's level and empties in the message, so a
    // failing row can be told from the others.
    for (const Row& row : rows) {
        const SearchSchedule s = UntimedSchedule(row.depth, row.exact, row.wld, row.empties);
        EXPECT_EQ(s.first_depth, row.first)
            << row.depth << " " << row.exact << " " << row.wld << " @ " << row.empties;
        EXPECT_EQ(s.last_depth, row.last)
            << row.depth << " " << row.exact << " " << row.wld << " @ " << row.empties;
        EXPECT_EQ(s.solve, row.solve)
            << row.depth << " " << row.exact << " " << row.wld << " @ " << row.empties;
    }
}

// The same levels run through ChooseMove on random positions with those empties, to show that the
// computation reaches the depths and the solve that the schedule gives.
TEST_F(MoveComputationTest, TheScheduleIsWhatTheComputationDoes) {
    struct Row {
        int depth, exact, wld, empties;
        int category, depth_reached;
    };
    const Row rows[] = {
        {4, 12, 12, 12, CAT_EXACT, 12}, {4, 12, 12, 13, CAT_MIDGAME, 4}, {4, 0, 14, 14, CAT_WLD, 14},
        {1, 1, 1, 30, CAT_MIDGAME, 1},  {3, 3, 3, 30, CAT_MIDGAME, 3},
    };
    std::mt19937 rng(31);
    for (const Row& row : rows) {
        // Seed 31 makes the positions the same on every run; the side returned is the one to move.
        const int side = engine_fixture::LoadRandomPosition(&rng, row.empties);
        const EngineState before = EngineState::Take();
        // A solve made as a game move marks its side, and this row's check must not see the mark
        // left by the row before.
        computation.side_solved[SQ_BLACK] = computation.side_solved[SQ_WHITE] = 0;
        Assessment assessment{};
        // The huge clock and UNTIMED leave the level alone to set the depths.
        const int move = ChooseMove(side, GameUpdate::GAME_MOVE, MoveClock{100000000, 0}, Timing::UNTIMED,
                                    BookUse::NO_BOOK, row.depth, row.exact, row.wld, &assessment);
        EXPECT_TRUE(ValidateMove(move, side));
        // A drawn solve is exact whichever way it was asked for.
        if (!(row.category == CAT_WLD && assessment.category == CAT_EXACT && assessment.score == 0)) {
            EXPECT_EQ(assessment.category, row.category) << row.depth << " @ " << row.empties;
        }
        // A solve reports the number of empties as its depth, e.g. 12 for the default level at 12
        // empties.
        EXPECT_EQ(assessment.depth_reached, row.depth_reached) << row.depth << " @ " << row.empties;
        EXPECT_EQ(computation.side_solved[side], row.category == CAT_MIDGAME ? 0 : 1);
        // The computation searches on the board but must hand back every piece of state that
        // EngineState captures exactly as it found it.
        EXPECT_TRUE(EngineState::Take() == before);
    }
}

TEST_F(MoveComputationTest, ASideWithoutAMovePasses) {
    // Black's one disc sits next to the two empty squares, and no line of white discs runs from an
    // empty square to a black one, so Black has no move.
    test_support::SetUpPosition("--XOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOO", SQ_BLACK);
    Assessment assessment{};
    EXPECT_EQ(ChooseMove(SQ_BLACK, GameUpdate::GAME_MOVE, MoveClock{100000000, 0}, Timing::UNTIMED,
                         BookUse::USE_BOOK, 4, 12, 12, &assessment),
              PASS_MOVE);
    EXPECT_EQ(assessment.category, CAT_PASS);
    // A pass spends no search time and leaves an empty principal variation.
    EXPECT_EQ(computation.move_time_used, 0.0);
    EXPECT_EQ(search_state.pv_length[0], 0);
}

TEST_F(MoveComputationTest, TheBookSwitchGatesTheOpeningTree) {
    test_support::SetUpPosition(test_support::START_POSITION, SQ_BLACK);
    Assessment assessment{};
    const int tree_move = ChooseMove(SQ_BLACK, GameUpdate::GAME_MOVE, MoveClock{100000000, 0},
                                     Timing::UNTIMED, BookUse::USE_BOOK, 4, 0, 0, &assessment);
    EXPECT_EQ(assessment.category, CAT_FIXED);
    EXPECT_EQ(assessment.book_based, 1);
    // With the book on, the opening tree answers at once with one of Black's four legal first
    // moves.
    EXPECT_TRUE(tree_move == 34 || tree_move == 43 || tree_move == 56 || tree_move == 65) << tree_move;
    // The same position without the book goes to the midgame search, and with exact and wld at 0
    // no solve follows.
    ChooseMove(SQ_BLACK, GameUpdate::GAME_MOVE, MoveClock{100000000, 0}, Timing::UNTIMED, BookUse::NO_BOOK, 4,
               0, 0, &assessment);
    EXPECT_EQ(assessment.category, CAT_MIDGAME);
    EXPECT_EQ(assessment.book_based, 0);
}

TEST_F(MoveComputationTest, AComputationStoppedBeforeAnyResultSaysSo) {
    std::mt19937 rng(4);
    const int side = engine_fixture::LoadRandomPosition(&rng, 14);
    ListLegalMoves(side);
    // The first move in the legal-move list is what the computation falls back to when it is
    // stopped before any result.
    const int first = pos.ply_moves[pos.placed_count][0];
    // The stop is requested before the call, so no search iteration completes.
    polling.search_aborted = 1;
    Assessment assessment{};
    const int move = ChooseMove(side, GameUpdate::GAME_MOVE, MoveClock{100000000, 0}, Timing::UNTIMED,
                                BookUse::NO_BOOK, 6, 14, 14, &assessment);
    EXPECT_EQ(assessment.category, CAT_INTERRUPTED);
    EXPECT_EQ(move, first);
    EXPECT_EQ(computation.side_solved[side], 0);
    EXPECT_EQ(ConvertEvaluation(assessment).kind, KIND_NONE);
}

// What a front end reads after a computation: the depth and node count, and the principal variation led by
// the move an analysis played ahead of it.
TEST_F(MoveComputationTest, StatisticsAndPrincipalVariationFollowTheLastSearch) {
    std::mt19937 rng(9);
    const int side = engine_fixture::LoadRandomPosition(&rng, 30);
    Assessment assessment{};
    const int move = ChooseMove(side, GameUpdate::GAME_MOVE, MoveClock{100000000, 0}, Timing::UNTIMED,
                                BookUse::NO_BOOK, 4, 0, 0, &assessment);
    ASSERT_EQ(assessment.category, CAT_MIDGAME);
    int depth = 0;
    double nodes = 0;
    GetSearchStatistics(&depth, &nodes);
    EXPECT_EQ(depth, computation.search_depth);
    EXPECT_GT(nodes, 0.0);
    // One slot more than a search line, for the analysed move that may lead it.
    int moves[PV_SIZE + 1] = {};
    const int count = GetPrincipalVariation(moves);
    ASSERT_EQ(count, search_state.pv_length[0]);
    ASSERT_GT(count, 0);
    EXPECT_EQ(moves[0], move);

    // analysed_move is restored afterwards so that the shared state is left as it was.
    const int saved = computation.analysed_move;
    // With an analysed move set, the reported depth grows by one and the variation starts with
    // that move, followed by the search's own line.
    computation.analysed_move = 45;
    GetSearchStatistics(&depth, &nodes);
    EXPECT_EQ(depth, computation.search_depth + 1);
    int led[PV_SIZE + 1] = {};
    EXPECT_EQ(GetPrincipalVariation(led), count + 1);
    EXPECT_EQ(led[0], 45);
    EXPECT_EQ(led[1], move);
    computation.analysed_move = saved;
}

} // namespace
