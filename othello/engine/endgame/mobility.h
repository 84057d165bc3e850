// How many replies a position leaves the opponent, for the fastest-first move ordering of the bitboard
// endgame solver: each legal reply counts about one move (128), corners and a few edge squares weighted
// by the parity of their quadrant. The count stops as soon as it passes a cut-off, since the caller only
// needs to know that the candidate cannot beat an earlier one.
#pragma once

#include <cstdint>

#include "othello/engine/endgame/last_empties.h"
#include "othello/engine/endgame/solver_build.h"

// reply_weights[odd][square]: odd is 1 when the square's quadrant holds an odd number of empties.
// clang-format off
inline constexpr int reply_weights[2][100] = {
    {   // even quadrant
        0,   0,   0,   0,   0,   0,   0,   0,   0, 0,
        0, 247, 129, 128, 132, 132, 128, 129, 247, 0,
        0, 129, 129, 128, 128, 128, 128, 129, 129, 0,
        0, 128, 128, 128, 128, 128, 128, 128, 128, 0,
        0, 132, 128, 128, 128, 128, 128, 128, 132, 0,
        0, 132, 128, 128, 128, 128, 128, 128, 132, 0,
        0, 128, 128, 128, 128, 128, 128, 128, 128, 0,
        0, 129, 129, 128, 128, 128, 128, 129, 129, 0,
        0, 247, 129, 128, 132, 132, 128, 129, 247, 0,
        0,   0,   0,   0,   0,   0,   0,   0,   0, 0,
    },
    {   // odd quadrant
        0,   0,   0,   0,   0,   0,   0,   0,   0, 0,
        0, 259, 128, 128, 127, 127, 128, 128, 259, 0,
        0, 128, 127, 128, 128, 128, 128, 127, 128, 0,
        0, 128, 128, 128, 128, 128, 128, 128, 128, 0,
        0, 127, 128, 128, 128, 128, 128, 128, 127, 0,
        0, 127, 128, 128, 128, 128, 128, 128, 127, 0,
        0, 128, 128, 128, 128, 128, 128, 128, 128, 0,
        0, 128, 127, 128, 128, 128, 128, 127, 128, 0,
        0, 259, 128, 128, 127, 127, 128, 128, 259, 0,
        0,   0,   0,   0,   0,   0,   0,   0,   0, 0,
    },
};
// clang-format on

SOLVER_BUILD_BEGIN

// Sum of reply_weights over the squares of the solve's list (last_empties.h) whose numbers are in present,
// in list order, at which the replying side (discs reply, against other) has a legal move, the weight taken
// from the odd table when the square's quadrant bit is set in parity; or the partial sum as soon as it
// exceeds cut_off.
int CountWeightedReplies(const last_empties::SolveSquares& list, uint64_t present, int parity, uint64_t reply,
                         uint64_t other, int cut_off);

SOLVER_BUILD_END
