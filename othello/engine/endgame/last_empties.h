// The bitboard solver's searches below the transposition table: the last four empty squares in the
// order given, and the parity search of five to eight empties. They work on the two sides' 64-bit sets
// (bit k = square k, a1 = bit 0) and nothing else: no board, no hash, no list in memory that a move must
// unlink, so a move costs its flips and a few register operations. The flips and the last square's
// count come from the per-square kernels (bit_moves.h, PlayOnMasks in kernels.h).
//
// A solve's empty squares are numbered once, in the order of the solvers' empties list (SolveSquares);
// a search holds the squares still empty as a set of those numbers (`present`), in which list order is
// bit order. A move takes its number out of the set for its child search.
//
// Squares are bit indices (0..63), scores whole discs for the side to move, disc_diff the mover's discs
// minus the opponent's now; every search adds its nodes to counters.node_count.
#pragma once

#include <cstdint>

#include "othello/engine/core/bit_moves.h"
#include "othello/engine/endgame/kernels.h"
#include "othello/engine/endgame/solver_build.h"

// The stability bound applies from this alpha on, by the number of empties (0 to 12): no score
// exceeds 64, so with 4 or fewer empties it never runs.
inline constexpr int stability_cut_threshold[13] = {65, 65, 65, 65, 65, 46, 38, 30, 24, 24, 24, 24, 0};
// From 13 empties on it always applies.
constexpr int StabilityThreshold(int empties) {
    return empties <= 12 ? stability_cut_threshold[empties] : 0;
}

namespace last_empties {

// The quadrant bit of square k: 1 (a1-d4), 2 (e1-h4), 4 (a5-d8), 8 (e5-h8).
constexpr int QuadrantBit(int k) {
    return 1 << (((k >> 4) & 2) | ((k >> 2) & 1));
}

// The empty squares of one solve in list order (at most 60).
struct SolveSquares {
    int count = 0;
    uint8_t square[60] = {};
    // in_parity[p]: the numbers of the squares whose quadrant bit is set in the parity word p.
    uint64_t in_parity[16] = {};
};

SOLVER_BUILD_BEGIN

// Fills list from the squares (bit indices) in list order; returns the set of all their numbers.
uint64_t NumberSquares(const int* squares, int count, SolveSquares* list);

int SolveTwo(uint64_t own, uint64_t opp, int k1, int k2, int alpha, int beta, int disc_diff, bool allow_pass);
int SolveThree(uint64_t own, uint64_t opp, int k1, int k2, int k3, int alpha, int beta, int disc_diff,
               bool allow_pass);
int SolveFour(uint64_t own, uint64_t opp, int k1, int k2, int k3, int k4, int alpha, int beta, int disc_diff,
              bool allow_pass);

// Calls visit(i, k, turned) for each move of the parity order on (own, opp): the squares of present in
// quadrants of odd parity first, then the others, each group in list order (i the square's number, k
// the square, turned its flips); squares that turn nothing are passed over. Stops as soon as visit
// returns true, and says whether it did.
template <typename Visit>
inline bool ForEachParityMove(uint64_t own, uint64_t opp, const SolveSquares& list, uint64_t present,
                              int parity, Visit&& visit) {
    uint64_t group = present & list.in_parity[parity];
    const uint64_t even = present & ~group;
    for (int pass = 0; pass < 2; ++pass, group = even) {
        for (; group != 0; group &= group - 1) {
            const int i = __builtin_ctzll(group);
            const int k = list.square[i];
            bit_moves::Flipped turned;
            if (!PlayOnMasks(k, own, opp, &turned)) continue;
            if (visit(i, k, turned)) return true;
        }
    }
    return false;
}

// The parity search on (own, opp) with the n squares of present empty (parity their quadrant XOR): the
// stability bound, then the squares of quadrants with an odd number of empties, then the others, each
// group in list order; with five empties each child is SolveFour on the four left in list order.
// *best_move gets the best square (a bit index), or -1 when no move was tried.
int SolveParity(uint64_t own, uint64_t opp, const SolveSquares& list, uint64_t present, int n, int parity,
                int alpha, int beta, int disc_diff, bool allow_pass, int* best_move);

// The parity search's children: the move at number i (square k, whose flips are given) searched
// with the squares left; the caller has counted nothing for it.
int SearchParityMove(uint64_t own, uint64_t opp, const SolveSquares& list, uint64_t present, int n,
                     int parity, int i, const bit_moves::Flipped& turned, int alpha, int beta, int disc_diff);

SOLVER_BUILD_END

} // namespace last_empties
