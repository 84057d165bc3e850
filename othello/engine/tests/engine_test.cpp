// The engine interface as the front end uses it: grids in and their checks, the move and its
// evaluation, passes, evaluate-all against the move computation, solved book values in the analysis,
// the state every request leaves alone, a stop requested from another thread, and the request sequence
// of a game in which the player takes moves back after a solve.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <map>
#include <random>
#include <thread>

#include "othello/engine/book/book_play.h"
#include "othello/engine/book/tests/book_fixture.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/score.h"
#include "othello/engine/play/analysis.h"
#include "othello/engine/play/move_computation.h"
#include "othello/engine/search/text.h"
#include "othello/engine/tests/engine_fixture.h"
#include "tests/grid_rules.h"

namespace {

using engine_fixture::CellOfSide;
using engine_fixture::EngineState;
using engine_fixture::GridOfBoard;

class EngineTest : public engine_fixture::EngineTest {};

// The grid of a 64-character position text (a1 .. h8).
void GridOfText(const char* text, BoardGrid grid) {
    test_support::SetUpPosition(text, SQ_BLACK);
    GridOfBoard(grid);
}

std::map<int, MoveEvaluation> reported; // by square 10 * (y + 1) + x + 1
int report_calls = 0;
void Record(int user_data, int x, int y, MoveEvaluation evaluation) {
    EXPECT_EQ(user_data, 77);
    reported[10 * (y + 1) + x + 1] = evaluation;
    report_calls++;
}

TEST_F(EngineTest, LoadBoardTranslatesTheGrid) {
    BoardGrid grid;
    GridOfText(test_support::START_POSITION, grid);
    EXPECT_EQ(grid[8 * 3 + 3], CELL_WHITE); // d4
    EXPECT_EQ(grid[8 * 4 + 3], CELL_BLACK); // e4
    pos.placed_count = 17;
    LoadBoard(grid);
    EXPECT_EQ(pos.placed_count, 0);
    EXPECT_EQ(pos.board[44], SQ_WHITE);
    EXPECT_EQ(pos.board[45], SQ_BLACK);
    EXPECT_EQ(pos.board[0], SQ_BORDER);
    EXPECT_EQ(pos.board[89], SQ_BORDER);
    BoardGrid full;
    for (int i = 0; i < 64; i++) full[i] = i % 3 == 0 ? CELL_WHITE : CELL_BLACK;
    LoadBoard(full);
    EXPECT_EQ(pos.placed_count, 60);
}

TEST_F(EngineTest, ABadGridOrSideIsAnInternalError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    BoardGrid grid;
    GridOfText(test_support::START_POSITION, grid);
    BoardGrid bad_code;
    std::copy(grid, grid + 64, bad_code);
    bad_code[0] = 3;
    EXPECT_EXIT(LoadBoard(bad_code), ::testing::ExitedWithCode(1), "Internal error in TranslateColor\\(\\)");
    BoardGrid empty_centre;
    std::copy(grid, grid + 64, empty_centre);
    empty_centre[8 * 3 + 3] = CELL_EMPTY;
    EXPECT_EXIT(LoadBoard(empty_centre), ::testing::ExitedWithCode(1), "Internal error in LoadBoard\\(\\)");
    MoveEvaluation evaluation{};
    EXPECT_EXIT(engine().ComputeBestMove(grid, &evaluation, CELL_EMPTY), ::testing::ExitedWithCode(1),
                "Internal error in TranslateColor\\(\\)");
    EXPECT_EXIT(engine().EvaluateAllMoves(grid, 7, Record, 77), ::testing::ExitedWithCode(1),
                "Internal error in TranslateColor\\(\\)");
}

TEST_F(EngineTest, ConstructionAndLevel) {
    Engine fresh(engine_fixture::DataFolder().c_str());
    int depth, exact, wld, book;
    fresh.GetLevel(&depth, &exact, &wld, &book);
    EXPECT_EQ(depth, 2);
    EXPECT_EQ(exact, 0);
    EXPECT_EQ(wld, 0);
    EXPECT_EQ(book, 0);
    EXPECT_EQ(polling.abort_request_ptr, &fresh.abort_requested);
    EXPECT_EQ(fresh.SetLevel(8, 16, 18, BookUse::USE_BOOK), 1);
    fresh.GetLevel(&depth, &exact, &wld, &book);
    EXPECT_EQ(depth, 8);
    EXPECT_EQ(exact, 16);
    EXPECT_EQ(wld, 18);
    EXPECT_EQ(book, 1);
}

TEST_F(EngineTest, APassIsReportedAsSuch) {
    BoardGrid grid;
    GridOfText("--XOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOO", grid);
    MoveEvaluation evaluation{};
    const BestMove move = engine().ComputeBestMove(grid, &evaluation, CELL_BLACK);
    EXPECT_EQ(move.is_pass, 1);
    EXPECT_EQ(move.row, -1);
    EXPECT_EQ(move.col, -1);
    EXPECT_EQ(evaluation.kind, KIND_PASS);
}

// White to move with 11 empties: the shallow evaluation estimates far more than the 62 discs White wins by.
// The move chosen stays the search's; the values reported stay inside the disc range.
TEST_F(EngineTest, MidgameValuesStayInsideTheDiscRange) {
    BoardGrid grid;
    GridOfText("OOOOOOOOOOOXOOOOOXOOOOOO-XOOOOOOXXXXOOOOXX---OOOX--XXXXX---O-OO-", grid);
    engine().SetLevel(1, 1, 1, BookUse::NO_BOOK);
    MoveEvaluation evaluation{};
    const BestMove move = engine().ComputeBestMove(grid, &evaluation, CELL_WHITE);
    EXPECT_EQ(10 * (move.row + 1) + move.col + 1, 88); // h8, the solver's move too
    EXPECT_EQ(evaluation.kind, KIND_MIDGAME);
    EXPECT_EQ(evaluation.value, 64.0);
    reported.clear();
    engine().EvaluateAllMoves(grid, CELL_WHITE, Record, 77);
    ASSERT_FALSE(reported.empty());
    bool at_limit = false;
    for (const auto& [square, e] : reported) {
        SCOPED_TRACE(square);
        if (e.kind != KIND_MIDGAME) continue;
        EXPECT_LE(std::abs(e.value), 64.0);
        at_limit = at_limit || std::abs(e.value) == 64.0;
    }
    EXPECT_TRUE(at_limit) << "no estimate reached the limit: the position no longer shows the fault";
}

TEST_F(EngineTest, TheShippedBookValuesTheFourFirstMovesAlike) {
    BoardGrid grid;
    GridOfText(test_support::START_POSITION, grid);
    engine().SetLevel(2, 0, 0, BookUse::USE_BOOK);
    reported.clear();
    engine().EvaluateAllMoves(grid, CELL_BLACK, Record, 77);
    ASSERT_EQ(reported.size(), 4u);
    for (const char* square : {"d3", "c4", "f5", "e6"}) {
        SCOPED_TRACE(square);
        const MoveEvaluation& e = reported[book_fixture::Square(square)];
        EXPECT_EQ(e.from_book, 1);
        EXPECT_EQ(e.kind, KIND_MIDGAME);
        EXPECT_EQ(e.value, reported[book_fixture::Square("d3")].value);
        EXPECT_LT(std::abs(e.value), 2.0);
    }
}

TEST_F(EngineTest, TheMoveAndItsEvaluationAtSolvingAndMidgameLevels) {
    std::mt19937 rng(41);
    const int side = engine_fixture::LoadRandomPosition(&rng, 12);
    const int exact = engine_fixture::PlainExact(side);
    BoardGrid grid;
    GridOfBoard(grid);
    const EngineState loaded = EngineState::Take();
    engine().SetLevel(4, 12, 12, BookUse::USE_BOOK);
    MoveEvaluation evaluation{};
    const BestMove move = engine().ComputeBestMove(grid, &evaluation, CellOfSide(side));
    EXPECT_EQ(evaluation.kind, KIND_EXACT);
    EXPECT_EQ(evaluation.disc_result, exact);
    ASSERT_EQ(move.is_pass, 0);
    EXPECT_TRUE(ValidateMove(10 * (move.row + 1) + move.col + 1, side));
    EXPECT_TRUE(EngineState::Take() == loaded);
    // One square more and the default level only searches.
    engine_fixture::LoadRandomPosition(&rng, 13);
    GridOfBoard(grid);
    engine().ComputeBestMove(grid, &evaluation, CellOfSide(side));
    EXPECT_EQ(evaluation.kind, KIND_MIDGAME);
}

TEST_F(EngineTest, EvaluateAllReportsEveryMoveAndAgreesWithTheBestMove) {
    std::mt19937 rng(43);
    for (int empties : {12, 14}) {
        SCOPED_TRACE(empties);
        const int side = engine_fixture::LoadRandomPosition(&rng, empties);
        ListLegalMoves(side);
        std::vector<int> legal(pos.ply_moves[pos.placed_count],
                               pos.ply_moves[pos.placed_count] + pos.ply_move_count[pos.placed_count]);
        BoardGrid grid;
        GridOfBoard(grid);
        const EngineState loaded = EngineState::Take();
        engine().SetLevel(4, empties, empties, BookUse::NO_BOOK);
        reported.clear();
        report_calls = 0;
        engine().EvaluateAllMoves(grid, CellOfSide(side), Record, 77);
        EXPECT_TRUE(EngineState::Take() == loaded);
        EXPECT_EQ(polling.analysis_active, 0);
        ASSERT_EQ(reported.size(), legal.size());
        int best = -100;
        for (int move : legal) {
            ASSERT_TRUE(reported.count(move)) << "no value for " << move;
            const MoveEvaluation& value = reported[move];
            EXPECT_EQ(value.kind, KIND_EXACT) << move;
            // Each move's value is its exact value.
            ApplyMove(side, move, HashUpdate::HASH_UPDATED);
            EXPECT_EQ(value.disc_result, -engine_fixture::PlainExact(OpponentOf(side))) << move;
            RetractMove(side, move);
            best = std::max(best, value.disc_result);
        }
        MoveEvaluation evaluation{};
        engine().ComputeBestMove(grid, &evaluation, CellOfSide(side));
        EXPECT_EQ(evaluation.kind, KIND_EXACT);
        EXPECT_EQ(evaluation.disc_result, best);
        EXPECT_TRUE(EngineState::Take() == loaded);
    }
}

TEST_F(EngineTest, EvaluateAllAtAMidgameLevelValuesEveryMove) {
    std::mt19937 rng(47);
    const int side = engine_fixture::LoadRandomPosition(&rng, 40);
    ListLegalMoves(side);
    const size_t count = static_cast<size_t>(pos.ply_move_count[pos.placed_count]);
    BoardGrid grid;
    GridOfBoard(grid);
    const EngineState loaded = EngineState::Take();
    engine().SetLevel(4, 12, 12, BookUse::USE_BOOK);
    reported.clear();
    engine().EvaluateAllMoves(grid, CellOfSide(side), Record, 77);
    EXPECT_EQ(reported.size(), count);
    for (const auto& entry : reported) EXPECT_EQ(entry.second.kind, KIND_MIDGAME) << entry.first;
    EXPECT_TRUE(EngineState::Take() == loaded);
    // The list is sorted best first and the analysis's best move leads the principal variation.
    for (int i = 1; i < polling.analysis_count; i++)
        EXPECT_GE(polling.analysis_list[i - 1].assessment.score, polling.analysis_list[i].assessment.score);
    EXPECT_EQ(search_state.pv[0][0], polling.analysis_list[0].move);
}

TEST_F(EngineTest, SolvedBookValuesAndTheHashInTheAnalysis) {
    // After f5 White has d6, f4 and f6. The book knows two of the positions they lead to, solved for
    // win/loss/draw: d6 a draw that Black avoids (passed up as 29999), f4 a win for White by 2.
    ClearBookPositions(); // in place of the shipped book
    book_fixture::Add("f5", 0, 0, 0);
    book_fixture::Add("f5d6", BOOK_FLAG_WLD, BOOK_WIN_BASE - 1, BOOK_WIN_BASE - 1);
    book_fixture::Add("f5f4", BOOK_FLAG_WLD, -(BOOK_WIN_BASE + 2), -(BOOK_WIN_BASE + 2));
    const int side = book_fixture::GoTo("f5");
    ASSERT_EQ(side, SQ_WHITE);
    ComputePositionHash(side, pos.board);
    ResetUndoStack();
    BoardGrid grid;
    GridOfBoard(grid);
    const EngineState loaded = EngineState::Take();
    engine().SetLevel(2, 0, 0, BookUse::USE_BOOK);
    reported.clear();
    engine().EvaluateAllMoves(grid, CELL_WHITE, Record, 77);
    EXPECT_TRUE(EngineState::Take() == loaded) << "the ordering searches moved the hash";
    uint32_t hi = pos.hash_hi, lo = pos.hash_lo;
    ComputePositionHash(side, pos.board);
    EXPECT_EQ(pos.hash_hi, hi);
    EXPECT_EQ(pos.hash_lo, lo);
    ASSERT_EQ(polling.analysis_count, 3);
    std::map<int, AnalysedMove> by_move;
    for (int i = 0; i < polling.analysis_count; i++)
        by_move[polling.analysis_list[i].move] = polling.analysis_list[i];
    const AnalysedMove& f4 = by_move[book_fixture::Square("f4")];
    EXPECT_EQ(f4.assessment.category, CAT_WLD);
    EXPECT_EQ(f4.assessment.outcome, OUTCOME_WIN);
    EXPECT_EQ(f4.assessment.score, 2 * SCORE_UNIT);
    EXPECT_EQ(f4.assessment.book_based, 1);
    const AnalysedMove& d6 = by_move[book_fixture::Square("d6")];
    EXPECT_EQ(d6.assessment.category, CAT_WLD);
    EXPECT_EQ(d6.assessment.outcome, OUTCOME_DRAW);
    EXPECT_EQ(d6.assessment.score, 0);
    const AnalysedMove& f6 = by_move[book_fixture::Square("f6")];
    EXPECT_EQ(f6.assessment.book_based, 0);
    EXPECT_EQ(f6.assessment.category, CAT_MIDGAME);
    EXPECT_EQ(reported[book_fixture::Square("d6")].kind, KIND_WLD);
    EXPECT_EQ(reported[book_fixture::Square("d6")].disc_result, 0);
    EXPECT_EQ(reported[book_fixture::Square("f4")].disc_result, 2);
    EXPECT_EQ(polling.analysis_list[0].move, book_fixture::Square("f4"));
    ClearBookPositions(); // the next test's engine attaches the shipped book again
}

TEST_F(EngineTest, AnAbortRequestedBetweenComputationsIsForgotten) {
    engine().RequestAbort();
    std::mt19937 rng(53);
    const int side = engine_fixture::LoadRandomPosition(&rng, 12);
    BoardGrid grid;
    GridOfBoard(grid);
    MoveEvaluation evaluation{};
    engine().ComputeBestMove(grid, &evaluation, CellOfSide(side));
    EXPECT_EQ(evaluation.kind, KIND_EXACT);
    EXPECT_EQ(polling.search_aborted, 0);
}

TEST_F(EngineTest, RequestAbortFromAnotherThreadEndsASolve) {
    // 26 empties at the strongest level: far too long to finish without the stop.
    std::mt19937 rng(59);
    const int side = engine_fixture::LoadRandomPosition(&rng, 26);
    BoardGrid grid;
    GridOfBoard(grid);
    const EngineState loaded = EngineState::Take();
    engine().SetLevel(4, 26, 28, BookUse::NO_BOOK);
    MoveEvaluation evaluation{};
    BestMove move{};
    auto result = std::async(std::launch::async,
                             [&] { move = engine().ComputeBestMove(grid, &evaluation, CellOfSide(side)); });
    // The request may come before the computation has cleared the flag; repeat it until it ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (result.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < deadline)
        engine().RequestAbort();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(0)), std::future_status::ready)
        << "the solve did not stop";
    result.get();
    EXPECT_EQ(polling.search_aborted, 1);
    EXPECT_NE(evaluation.kind, KIND_EXACT) << "a stopped solve reported an exact value";
    ASSERT_EQ(move.is_pass, 0);
    EXPECT_TRUE(ValidateMove(10 * (move.row + 1) + move.col + 1, side));
    EXPECT_TRUE(EngineState::Take() == loaded);
}

TEST_F(EngineTest, TakingMovesBackAfterASolveStillSearches) {
    // A game of random moves to 14 empties, remembering every position.
    std::mt19937 rng(61);
    test_support::SetUpPosition(test_support::START_POSITION, SQ_BLACK);
    struct Ply {
        std::vector<int8_t> grid;
        int side;
    };
    std::vector<Ply> plies;
    int side = SQ_BLACK;
    while (engine_fixture::EmptyCount() > 14) {
        if (!engine_fixture::HasMove(side)) side = OpponentOf(side);
        ASSERT_TRUE(engine_fixture::HasMove(side));
        BoardGrid grid;
        GridOfBoard(grid);
        plies.push_back(Ply{std::vector<int8_t>(grid, grid + 64), side});
        ListLegalMoves(side);
        ApplyMove(side, pos.ply_moves[pos.placed_count][rng() % pos.ply_move_count[pos.placed_count]],
                  HashUpdate::HASH_UPDATED);
        side = OpponentOf(side);
    }
    if (!engine_fixture::HasMove(side)) side = OpponentOf(side);
    ResetUndoStack();
    BoardGrid grid;
    GridOfBoard(grid);
    test_support::ScopedThrowingFatalHandler fatal_throws; // "Error in PV completion" would throw
    MoveEvaluation evaluation{};
    // Solve, lower the level, take two moves back, ask again; then practice mode at that level.
    engine().SetLevel(8, 60, 0, BookUse::USE_BOOK);
    engine().ComputeBestMove(grid, &evaluation, CellOfSide(side));
    EXPECT_EQ(evaluation.kind, KIND_EXACT);
    engine().SetLevel(4, 12, 12, BookUse::USE_BOOK);
    const Ply& earlier = plies[plies.size() - 2];
    ASSERT_EQ(earlier.side, side);
    const BestMove move =
        engine().ComputeBestMove(earlier.grid.data(), &evaluation, CellOfSide(earlier.side));
    EXPECT_EQ(evaluation.kind, KIND_MIDGAME) << "no search after the take-back";
    EXPECT_TRUE(ValidateMove(10 * (move.row + 1) + move.col + 1, earlier.side));
    reported.clear();
    engine().EvaluateAllMoves(earlier.grid.data(), CellOfSide(earlier.side), Record, 77);
    EXPECT_FALSE(reported.empty());
    engine().ComputeBestMove(earlier.grid.data(), &evaluation, CellOfSide(earlier.side));
    EXPECT_EQ(evaluation.kind, KIND_MIDGAME);
}

TEST_F(EngineTest, TheShippedFilesPlayALegalGameThatKeepsItsSolvedResult) {
    // The engine plays both sides at the default level from the start position, with the data files
    // the programs ship. Every move must be legal; from the first exact solve on both sides play
    // perfectly, so the game ends with the margin that solve announced.
    test_support::SetUpPosition(test_support::START_POSITION, SQ_BLACK);
    BoardGrid grid;
    GridOfBoard(grid);
    engine().SetLevel(4, 12, 12, BookUse::USE_BOOK);
    int side = SQ_BLACK, solved_side = 0, solved_margin = 0, moves = 0;
    for (;;) {
        LoadBoard(grid);
        if (!engine_fixture::HasMove(side)) side = OpponentOf(side);
        if (!engine_fixture::HasMove(side)) break;
        MoveEvaluation evaluation{};
        const BestMove move = engine().ComputeBestMove(grid, &evaluation, CellOfSide(side));
        ASSERT_EQ(move.is_pass, 0);
        if (solved_side == 0 && evaluation.kind == KIND_EXACT) {
            solved_side = side;
            solved_margin = evaluation.disc_result;
        }
        LoadBoard(grid);
        const int square = 10 * (move.row + 1) + move.col + 1;
        ASSERT_TRUE(MoveIsLegal(square, side)) << "move " << moves << " at " << square;
        ApplyMove(side, square, HashUpdate::HASH_UPDATED);
        GridOfBoard(grid);
        side = OpponentOf(side);
        moves++;
    }
    ASSERT_NE(solved_side, 0) << "no exact solve in the game";
    const int own = DiscsOfColour(solved_side), opp = DiscsOfColour(OpponentOf(solved_side));
    const int empties = 64 - own - opp;
    EXPECT_EQ(own > opp ? own - opp + empties : own < opp ? own - opp - empties : 0, solved_margin);
    EXPECT_GE(moves, 40);
}

// The grid after side plays (x, y), by the rules written apart from the engine's; false when the move turns
// nothing (an illegal move).
bool PlayOnGrid(BoardGrid grid, int x, int y, int8_t side) {
    return grid_rules::Flips(grid, side, x, y, grid) > 0;
}

bool GridHasMove(const BoardGrid grid, int8_t side) {
    for (int x = 0; x < 8; x++)
        for (int y = 0; y < 8; y++) {
            BoardGrid copy;
            std::copy(grid, grid + 64, copy);
            if (PlayOnGrid(copy, x, y, side)) return true;
        }
    return false;
}

// A whole game of the engine against itself with the shipped data files, selective from depth 9 (so the
// cut plans prune) and with the book and the opening tree: every move legal, a pass exactly when there
// is no move, the last 12 plies solved exactly.
TEST_F(EngineTest, SelfPlayGameIsLegalToTheEnd) {
    engine().SetLevel(9, 12, 12, BookUse::USE_BOOK);
    BoardGrid grid = {};
    grid[8 * 3 + 3] = grid[8 * 4 + 4] = CELL_WHITE;
    grid[8 * 3 + 4] = grid[8 * 4 + 3] = CELL_BLACK;
    int8_t side = CELL_BLACK;
    int passes = 0, moves = 0;
    while (passes < 2) {
        ASSERT_LT(moves, 200);
        MoveEvaluation evaluation{};
        const BestMove move = engine().ComputeBestMove(grid, &evaluation, side);
        const bool can_move = GridHasMove(grid, side);
        ASSERT_EQ(move.is_pass != 0, !can_move) << "ply " << moves;
        if (move.is_pass) {
            passes++;
        } else {
            passes = 0;
            ASSERT_TRUE(PlayOnGrid(grid, move.col, move.row, side)) << "ply " << moves;
            const int empties = static_cast<int>(std::count(grid, grid + 64, CELL_EMPTY));
            if (empties + 1 <= 12) {
                EXPECT_EQ(evaluation.kind, KIND_EXACT) << "ply " << moves;
            }
        }
        side = side == CELL_BLACK ? CELL_WHITE : CELL_BLACK;
        moves++;
    }
    EXPECT_GE(moves, 60);
}

// What the interface's new game adds to the game state's reset: the record, the book's choice settings, and
// every slot's draft cleared, so that no result of the game before answers a search of this one.
TEST_F(EngineTest, NewGameResetsTheGame) {
    auto stored_slots = [] {
        uint32_t stored = 0;
        for (uint32_t i = 0; i < hashing.table_slot_count; i++)
            stored += (hashing.transposition_table[i].info & 0xFF) != 0;
        return stored;
    };
    std::mt19937 rng(50);
    const int side = engine_fixture::LoadRandomPosition(&rng, 30);
    BoardGrid grid;
    engine_fixture::GridOfBoard(grid);
    engine().SetLevel(4, 0, 0, BookUse::NO_BOOK);
    MoveEvaluation evaluation{};
    engine().ComputeBestMove(grid, &evaluation, engine_fixture::CellOfSide(side));
    ASSERT_GT(stored_slots(), 0u);
    computation.side_solved[SQ_BLACK] = computation.side_solved[SQ_WHITE] = 1;
    game_record.game_record_white[5] = 33;
    engine().NewGame();
    EXPECT_EQ(computation.side_solved[SQ_BLACK], 0);
    EXPECT_EQ(computation.side_solved[SQ_WHITE], 0);
    EXPECT_EQ(game_record.game_record_white[5], -1);
    EXPECT_EQ(game_record.game_record_black[0], -1);
    EXPECT_EQ(pos.placed_count, 0);
    EXPECT_EQ(pos.board[44], SQ_WHITE);
    EXPECT_EQ(pos.board[45], SQ_BLACK);
    EXPECT_EQ(book_play.draw_avoidance, DRAW_NEUTRAL);
    EXPECT_EQ(book_play.keep_learned_draws, 1);
    EXPECT_EQ(book_play.deviation_low, 16);
    EXPECT_EQ(book_play.deviation_high, 32);
    EXPECT_EQ(stored_slots(), 0u) << "slots kept a draft of the game before";
}

} // namespace
