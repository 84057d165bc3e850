// Exact solves deeper than the bitboard solver's 12 empties, for labelling training positions. The
// squares above 12 empties are searched here by a small fail-soft principal-variation search on 64-bit
// sets, moves tried fastest first (fewest replies for the opponent, corners first on ties); every node
// at 12 empties or fewer is handed to the engine's solver on the global board. The caller sets up the
// solver tables once (SetUpSolver).
#pragma once

#include <cstdint>

// The discs of the side to move and of its opponent (a1 = bit 0 ... h8 = bit 63).
struct BitPosition {
    uint64_t own;
    uint64_t opp;
};

// Positions with this many empty squares or fewer go straight to the engine's solver.
constexpr int SOLVER_EMPTIES = 12;
// Beyond every disc difference: the full window is (-SCORE_LIMIT, SCORE_LIMIT).
constexpr int SCORE_LIMIT = 65;

// The final disc difference for the side to move under perfect play (empty squares at the end go to
// the side ahead), fail-soft within (alpha, beta). nodes, when given, grows by the nodes searched here
// and by the engine's solver.
int SolveExactly(BitPosition position, int alpha, int beta, double* nodes = nullptr);
// The same with the full window: the exact value.
int ExactValue(BitPosition position, double* nodes = nullptr);

// The move at square (0 .. 63) for the side to move: the new position with the sides exchanged, or
// false (position unchanged) when the move is illegal.
bool PlayBitMove(BitPosition* position, int square);
uint64_t BitMoves(BitPosition position);
// The final score of a finished game for the side to move.
int FinalScore(BitPosition position);
