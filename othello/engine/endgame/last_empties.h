// The last four empty squares of an exact solve as pure functions of the two sides' 64-bit sets (bit k
// = square k, a1 = bit 0): each search gives the same fail-soft value for every window as the mask
// solvers of endgame.h (SolveTwoEmpties, SolveThreeEmpties, SolveFourEmpties), tries the squares in
// the same order and adds the same number of nodes, so a search built on them walks the same tree. They
// differ in how they get there: the flips and the last square's count are expanded in place for the
// square (bit_moves.h) instead of called through tables, and the sets stay one 64-bit word each.
//
// SolveParity does the same for the parity solver of five to eight empties (SolveByParity): its empty
// squares come as a list of bit indices packed a byte each into one word, in the order of the mask
// solvers' empties list, and a square leaves the list for its child search by two shifts.
//
// Squares are bit indices (0..63), scores whole discs for the side to move, disc_diff the mover's discs
// minus the opponent's now; nodes is the counter the searches add to.
#pragma once

#include <cstdint>

#include "othello/engine/core/bit_moves.h"

namespace last_empties {

int SolveTwo(uint64_t own, uint64_t opp, int k1, int k2, int alpha, int beta, int disc_diff, bool allow_pass,
             uint64_t& nodes);
int SolveThree(uint64_t own, uint64_t opp, int k1, int k2, int k3, int alpha, int beta, int disc_diff,
               bool allow_pass, uint64_t& nodes);
int SolveFour(uint64_t own, uint64_t opp, int k1, int k2, int k3, int k4, int alpha, int beta, int disc_diff,
              bool allow_pass, uint64_t& nodes);

// The quadrant bit of square k: 1 (a1-d4), 2 (e1-h4), 4 (a5-d8), 8 (e5-h8).
constexpr int QuadrantBit(int k) {
    return 1 << (((k >> 4) & 2) | ((k >> 2) & 1));
}

// A list of up to eight squares, byte i the i-th.
constexpr int ListSquare(uint64_t list, int i) {
    return static_cast<int>((list >> (8 * i)) & 0xFF);
}
constexpr uint64_t WithoutListSquare(uint64_t list, int i) {
    const uint64_t below = list & ((uint64_t{1} << (8 * i)) - 1);
    return i >= 7 ? below : below | ((list >> (8 * (i + 1))) << (8 * i));
}

// The parity solver's stability cut applies from this alpha on, by the number of empties.
constexpr int kStabilityCutAlpha[9] = {65, 65, 65, 65, 65, 46, 38, 30, 24};

// SolveByParity on (own, opp) with the n empty squares of list (n at most 8) and parity the XOR of
// their quadrant bits; side is the mover's colour, passed on to stable_cut(own, opp, side, alpha,
// &beta), the caller's stability bound (true when it settles the node at alpha; it may lower beta).
// *best_move gets the best square (a bit index) or -1 when no move was tried.
template <typename StableCut>
int SolveParity(uint64_t own, uint64_t opp, uint64_t list, int n, int parity, int alpha, int beta, int side,
                int disc_diff, bool allow_pass, uint64_t& nodes, int* best_move,
                const StableCut& stable_cut) {
    ++nodes;
    *best_move = -1;
    if (alpha >= kStabilityCutAlpha[n] && stable_cut(own, opp, side, alpha, &beta)) return alpha;
    constexpr int kNoValue = -12345678;
    int best = kNoValue, best_square = -1;
    int child_best = -1;
    for (int odd = 1; odd >= 0; --odd) {
        if (odd && parity == 0) continue;
        for (int i = 0; i < n; ++i) {
            const int k = ListSquare(list, i);
            if (((QuadrantBit(k) & parity) != 0) != (odd != 0)) continue;
            if ((opp & bit_moves::kNeighbours[k]) == 0) continue;
            const bit_moves::Flipped turned = bit_moves::FlipsAt(k, own, opp);
            if (turned.count == 0) continue;
            const uint64_t new_own = own | turned.discs | bit_moves::Bit(k);
            const uint64_t new_opp = opp & ~turned.discs;
            const int child_diff = -(disc_diff + 2 * turned.count + 1);
            const uint64_t rest = WithoutListSquare(list, i);
            int value;
            if (n == 5)
                value = -SolveFour(new_opp, new_own, ListSquare(rest, 0), ListSquare(rest, 1),
                                   ListSquare(rest, 2), ListSquare(rest, 3), -beta, -alpha, child_diff, true,
                                   nodes);
            else
                value = -SolveParity(new_opp, new_own, rest, n - 1, parity ^ QuadrantBit(k), -beta, -alpha,
                                     2 - side, child_diff, true, nodes, &child_best, stable_cut);
            if (value <= best) continue;
            best = value;
            best_square = k;
            if (value <= alpha) continue;
            if (value >= beta) {
                *best_move = k;
                return value;
            }
            alpha = value;
        }
    }
    if (best == kNoValue) {
        if (!allow_pass) return disc_diff > 0 ? disc_diff + n : disc_diff < 0 ? disc_diff - n : 0;
        return -SolveParity(opp, own, list, n, parity, -beta, -alpha, 2 - side, -disc_diff, false, nodes,
                            &child_best, stable_cut);
    }
    *best_move = best_square;
    return best;
}

} // namespace last_empties
