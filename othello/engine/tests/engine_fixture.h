// A whole engine for tests: an Engine built from the data files of the source tree (data/book.bin, the
// shipped book, and data/coeffs2.bin, the fitted coefficients) for every test, which then starts a new
// game from a fixed random seed, with the clock untimed as the interface sets it.
//
//     class MyTest : public engine_fixture::EngineTest {};
//     TEST_F(MyTest, Something) { LoadGrid(...); engine().ComputeBestMove(...); }
//
// Also here: positions as grids, a snapshot of the state every computation must leave alone, the plain
// exact value of a position by the bitboard solver (any number of empties), and positions of random games.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "othello/engine/core/board.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/random.h"
#include "othello/engine/endgame/empties.h"
#include "othello/engine/endgame/endgame.h"
#include "othello/engine/endgame/endgame_driver.h"
#include "othello/engine/endgame/endgame_search.h"
#include "othello/engine/engine.h"
#include "othello/engine/play/setup.h"
#include "othello/engine/search/abort.h"
#include "othello/engine/search/search.h"
#include "othello/engine/search/time_control.h"
#include "othello/engine/tests/test_support.h"

namespace engine_fixture {

using test_support::DataFolder;

// The engine of the running test.
inline std::unique_ptr<Engine>& CurrentEngine() {
    static std::unique_ptr<Engine> engine;
    return engine;
}

inline Engine& SharedEngine() {
    return *CurrentEngine();
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fresh engine for every test: the tables are process-wide and other tests change them.
        CurrentEngine().reset();
        CurrentEngine().reset(new Engine(DataFolder().c_str()));
        Engine& e = engine();
        e.SetLevel(4, 12, 12, BookUse::NO_BOOK);
        SeedRandom(1);
        e.NewGame();
        SetSolverHandoff(SOLVER_HANDOFF_EMPTIES);
        // The move computation's switches as a new process has them (the interface's calls set them).
        SetConsultOpeningTree(Switch::SWITCH_ON);
        SetScoreHandicap(0);
        SetScriptedOpening(nullptr);
        polling.search_aborted = 0;
        StartMoveClock(100000000.0);
        SetTickSource(nullptr);
    }
    void TearDown() override {
        SetTickSource(nullptr);
        SetSolverHandoff(SOLVER_HANDOFF_EMPTIES);
        CurrentEngine().reset();
    }
    static Engine& engine() { return SharedEngine(); }
};

// The board as the front end's grid.
inline void GridOfBoard(BoardGrid grid) {
    for (int x = 0; x < 8; x++)
        for (int y = 0; y < 8; y++) {
            const int cell = pos.board[10 * (y + 1) + x + 1];
            grid[8 * x + y] = cell == SQ_BLACK ? CELL_BLACK : cell == SQ_WHITE ? CELL_WHITE : CELL_EMPTY;
        }
}

inline int8_t CellOfSide(int side) {
    return side == SQ_BLACK ? CELL_BLACK : CELL_WHITE;
}

using EngineState = test_support::EngineSnapshot;

inline bool HasMove(int side) {
    for (int square = 11; square <= 88; square++)
        if (pos.board[square] == SQ_EMPTY && MoveIsLegal(square, side)) return true;
    return false;
}

inline int EmptyCount() {
    return 60 - pos.placed_count;
}

// The exact value for side by the bitboard solver alone, expanding the first plies above 12 empties.
inline int PlainExact(int side) {
    const int own = DiscsOfColour(side), opp = DiscsOfColour(OpponentOf(side));
    const int empties = 64 - own - opp;
    pos.black_discs[pos.placed_count] = DiscsOfColour(SQ_BLACK);
    pos.white_discs[pos.placed_count] = DiscsOfColour(SQ_WHITE);
    if (empties <= 12) {
        BuildEmptiesList(pos.board);
        return SolveBoardPosition(pos.board, -64, 64, side, empties, own - opp, PassRule::PASS_ALLOWED);
    }
    int best = -100;
    for (int square = 11; square <= 88; square++) {
        if (pos.board[square] != SQ_EMPTY || ApplyMove(side, square, HashUpdate::HASH_UPDATED) == 0) continue;
        const int value = -PlainExact(OpponentOf(side));
        RetractMove(side, square);
        if (value > best) best = value;
    }
    if (best != -100) return best;
    if (!HasMove(OpponentOf(side))) return own > opp ? 64 - 2 * opp : own < opp ? 2 * own - 64 : 0;
    pos.hash_hi ^= hashing.side_toggle_hi, pos.hash_lo ^= hashing.side_toggle_lo;
    const int value = -PlainExact(OpponentOf(side));
    pos.hash_hi ^= hashing.side_toggle_hi, pos.hash_lo ^= hashing.side_toggle_lo;
    return value;
}

// A position of a random game with exactly `empties` empty squares whose side to move can play (the
// game replayed with other seeds until one gets there), loaded with its hash; returns the side to move.
inline int LoadRandomPosition(std::mt19937* rng, int empties) {
    for (;;) {
        test_support::SetUpPosition(test_support::START_POSITION, SQ_BLACK);
        int side = SQ_BLACK;
        while (EmptyCount() > empties) {
            std::vector<int> moves;
            for (int square = 11; square <= 88; square++)
                if (pos.board[square] == SQ_EMPTY && MoveIsLegal(square, side)) moves.push_back(square);
            if (moves.empty()) {
                side = OpponentOf(side);
                if (!HasMove(side)) break;
                continue;
            }
            ApplyMove(side, moves[(*rng)() % moves.size()], HashUpdate::HASH_UPDATED);
            side = OpponentOf(side);
        }
        if (EmptyCount() == empties && HasMove(side)) {
            ComputePositionHash(side, pos.board);
            ResetUndoStack();
            pos.black_discs[pos.placed_count] = DiscsOfColour(SQ_BLACK);
            pos.white_discs[pos.placed_count] = DiscsOfColour(SQ_WHITE);
            return side;
        }
    }
}

} // namespace engine_fixture
