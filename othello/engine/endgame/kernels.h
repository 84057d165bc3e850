// What the bitboard endgame solver shares with its callers: the move on two sets (`PlayOnMasks`, the
// per-square make-move kernel behind a neighbour test), the results its calls leave, and the conversions
// between a DiscMask and one 64-bit set. The per-square families themselves (`move_kernels`,
// `last_flip_counters`, `last_capture_tests`) are the core's (bit_moves.h), where the board's own make-move
// reaches them too.
#pragma once

#include <cstdint>

#include "othello/engine/core/bit_moves.h"
#include "othello/engine/core/board.h"

// What the solver's calls leave. One object, `solver`: the best move of the last solver call
// (endgame.h), or PASS_MOVE when that call set none: the side to move had to pass, the game was over, or
// a stability cut ended the search before any move was tried.
struct SolverResults {
    int solver_best_move = PASS_MOVE;
};

extern SolverResults solver;

// The move at bit k (an empty square) on the sets own and opp: true when it is legal, with the discs it
// turns and their number in *turned (left as it was when the move is illegal). The kernel runs only when
// an opponent disc touches the square along a line that can hold a capture. The mover's set after the
// move is own | discs | the square, the opponent's opp without discs.
BIT_MOVES_INLINE bool PlayOnMasks(int k, uint64_t own, uint64_t opp, bit_moves::Flipped* turned) {
    if ((opp & bit_moves::kNeighbours[k]) == 0) return false;
    *turned = move_kernels[k](own, opp);
    return turned->count != 0;
}

// A DiscMask as one 64-bit set, a1 = bit 0 ... h8 = bit 63 (lower word first).
inline uint64_t MaskBits(DiscMask mask) {
    return (static_cast<uint64_t>(mask.upper) << 32) | mask.lower;
}
inline DiscMask BitsMask(uint64_t bits) {
    return DiscMask{static_cast<uint32_t>(bits >> 32), static_cast<uint32_t>(bits)};
}
