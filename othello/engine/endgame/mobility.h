// How many replies a position leaves the opponent, for the fastest-first move ordering of the bitboard
// endgame solver: each legal reply counts about one move (128), corners and a few edge squares weighted
// by the parity of their quadrant. The count stops as soon as it passes a cut-off, since the caller only
// needs to know that the candidate cannot beat an earlier one.
#pragma once

#include <cstdint>

#include "othello/engine/endgame/last_empties.h"
#include "othello/engine/endgame/move_weights.h"
#include "othello/engine/endgame/solver_build.h"

SOLVER_BUILD_BEGIN

// Sum of reply_weights over the squares of the solve's list (last_empties.h) whose numbers are in present,
// in list order, at which the replying side (discs reply, against other) has a legal move, the weight taken
// from the odd table when the square's quadrant bit is set in parity; or the partial sum as soon as it
// exceeds cut_off.
int CountWeightedReplies(const last_empties::SolveSquares& list, uint64_t present, int parity, uint64_t reply,
                         uint64_t other, int cut_off);

SOLVER_BUILD_END
