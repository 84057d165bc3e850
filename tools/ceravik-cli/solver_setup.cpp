// Set-up and one exact solve for the endgame sub-commands (solve, endbench).
#include "solver_setup.h"

#include <chrono>
#include <cstdint>

#include "bitboard.h"
#include "board.h"
#include "counters.h"
#include "endgame.h"
#include "flip.h"
#include "hash.h"
#include "kernels.h"
#include "mobility.h"
#include "random.h"
#include "stable.h"

// Must run before SolveCells; hash_bits sizes the transposition table, 16 for endbench and 18 for
// solve.
void SetUpSolver(int hash_bits) {
    InitMoveTables();
    BuildSingleSquareMasks();
    InitStabilityTables();
    AllocateTranspositionTable(hash_bits);
    // A fixed seed, set before the hash codes are drawn, gives the same codes on every run.
    SeedRandom(1);
    DrawHashCodes(1);
    ClearBestMoveCache();
}

SolveOutcome SolveCells(const int cells[100], int side) {
    // The solver works on the global board, so the caller's cells are copied in.
    for (int i = 0; i < 100; ++i) board[i] = cells[i];
    const int own = DiscsOfColour(side);
    const int opp = DiscsOfColour(OpponentOf(side));
    // Counts discs beyond the starting four, e.g. 52 discs give 48; the black and white totals are
    // stored at that index.
    placed_count = own + opp - 4;
    black_discs[placed_count] = side == SQ_BLACK ? own : opp;
    white_discs[placed_count] = side == SQ_BLACK ? opp : own;
    ComputePositionHash(side, board);
    ResetUndoStack();
    BuildEmptiesList(board);

    SolveOutcome outcome{};
    outcome.empties = 64 - own - opp;
    ClearBigCount(&node_count);
    const auto start = std::chrono::steady_clock::now();
    // The full window -64..64 yields the exact disc difference for side.
    outcome.score = SolveBoardPosition(board, -64, 64, side, outcome.empties, own - opp, 1);
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.nodes = BigCountValue(&node_count);
    outcome.move = solver_best_move;

    DiscMask mine, theirs;
    BoardToMasks(board, side, &mine, &theirs);
    // If side has no legal move the reported move is PASS_MOVE, and finished is set when the
    // opponent cannot move either.
    if (LegalMoveBits(MaskBits(mine), MaskBits(theirs)) == 0) {
        outcome.move = PASS_MOVE;
        outcome.finished = LegalMoveBits(MaskBits(theirs), MaskBits(mine)) == 0;
    }
    return outcome;
}
