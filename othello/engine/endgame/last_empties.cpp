// The last empties. The order of the steps, the windows and the node counts are those the solver family
// is defined by (endgame.h): a search on top of them must not see a difference. The two empties solver is
// expanded into the three empties one, which calls it up to three times; a move is tried only when an
// opponent disc touches the square along a line that can hold a capture, before its flips are looked for.
#include "othello/engine/endgame/last_empties.h"

#include <cassert>

#include "othello/engine/core/bit_moves.h"
#include "othello/engine/core/counters.h"
#include "othello/engine/endgame/stable.h"

namespace last_empties {

SOLVER_BUILD_BEGIN

namespace {

using bit_moves::Bit;

constexpr int kNoValue = -12345678;

#if defined(__GNUC__)
#define LAST_EMPTIES_EXPAND __attribute__((always_inline)) inline
#else
#define LAST_EMPTIES_EXPAND inline
#endif

inline void CountNode() {
    ++counters.node_count.units;
}

// Both sides have passed: the empty squares go to the side that is ahead.
inline int FinalScore(int disc_diff, int empties) {
    if (disc_diff > 0) return disc_diff + empties;
    if (disc_diff < 0) return disc_diff - empties;
    return 0;
}

// The position after the mover plays k: false when k turns nothing.
struct Child {
    uint64_t own; // the mover's discs after the move
    uint64_t opp; // the opponent's
    int flips;
};

LAST_EMPTIES_EXPAND bool Play(int k, uint64_t own, uint64_t opp, Child* child) {
    bit_moves::Flipped turned;
    if (!PlayOnMasks(k, own, opp, &turned)) return false;
    child->own = own | turned.discs | Bit(k);
    child->opp = opp & ~turned.discs;
    child->flips = turned.count;
    return true;
}

// The mover's value with the one square last left after its move: own and opp the sets after the
// move, t the mover's lead less one. The opponent fills last if it can, else the mover does.
LAST_EMPTIES_EXPAND int LastSquareValue(int last, uint64_t own, uint64_t opp, int t, int alpha, int beta) {
    if (alpha < t - 2) {
        const int opponent_turns = last_flip_counters[last](opp);
        if (opponent_turns > 0) return t - 2 * opponent_turns;
    } else if (last_capture_tests[last](opp)) {
        return alpha; // any reply scores t - 2 or less
    }
    // The opponent passes; the mover fills the square if it can.
    if (t >= 0) {
        int value = t + 2;
        if (value < beta) value += 2 * last_flip_counters[last](own);
        return value;
    }
    if (t < beta) {
        const int turned = last_flip_counters[last](own);
        if (turned > 0) return t + 2 * turned + 2;
    }
    return t;
}

template <bool ALLOW_PASS>
int TwoOf(uint64_t own, uint64_t opp, int k1, int k2, int alpha, int beta, int disc_diff);

template <bool ALLOW_PASS>
LAST_EMPTIES_EXPAND int Two(uint64_t own, uint64_t opp, int k1, int k2, int alpha, int beta, int disc_diff) {
    CountNode();
    int best = kNoValue;
    Child child;
    if (Play(k1, own, opp, &child)) {
        CountNode();
        const int value = LastSquareValue(k2, child.own, child.opp, disc_diff + 2 * child.flips, alpha, beta);
        if (value > alpha) {
            if (value >= beta) return value;
            alpha = value;
        }
        best = value;
    }
    if (Play(k2, own, opp, &child)) {
        CountNode();
        const int value = LastSquareValue(k1, child.own, child.opp, disc_diff + 2 * child.flips, alpha, beta);
        return value > best ? value : best;
    }
    if (best != kNoValue) return best;
    if (ALLOW_PASS) return -TwoOf<false>(opp, own, k1, k2, -beta, -alpha, -disc_diff);
    return FinalScore(disc_diff, 2);
}

template <bool ALLOW_PASS>
int TwoOf(uint64_t own, uint64_t opp, int k1, int k2, int alpha, int beta, int disc_diff) {
    return Two<ALLOW_PASS>(own, opp, k1, k2, alpha, beta, disc_diff);
}

// One square's value in the fixed order of the three and four empties solvers: best so far, the cut-off
// and alpha. True at a cut-off (best holds the value).
inline bool TakeValue(int value, int* best, int* alpha, int beta) {
    if (value > *best) {
        *best = value;
        if (value >= beta) return true;
        if (value > *alpha) *alpha = value;
    }
    return false;
}

inline int ChildDiff(int disc_diff, int flips) {
    return -(disc_diff + 2 * flips + 1);
}

} // namespace

uint64_t NumberSquares(const int* squares, int count, SolveSquares* list) {
    assert(count >= 0 && count <= 60);
    list->count = count;
    for (uint64_t& numbers : list->in_parity) numbers = 0;
    for (int i = 0; i < count; ++i) {
        list->square[i] = static_cast<uint8_t>(squares[i]);
        const int quadrant = QuadrantBit(squares[i]);
        for (int parity = 0; parity < 16; ++parity)
            if (parity & quadrant) list->in_parity[parity] |= Bit(i);
    }
    return count == 0 ? 0 : ~uint64_t{0} >> (64 - count);
}

namespace {

template <bool ALLOW_PASS>
int ThreeOf(uint64_t own, uint64_t opp, int k1, int k2, int k3, int alpha, int beta, int disc_diff) {
    CountNode();
    int best = kNoValue;
    Child child;
    // Each square leaves the other two in their given order.
    if (Play(k1, own, opp, &child)) {
        const int value =
            -Two<true>(child.opp, child.own, k2, k3, -beta, -alpha, ChildDiff(disc_diff, child.flips));
        if (TakeValue(value, &best, &alpha, beta)) return best;
    }
    if (Play(k2, own, opp, &child)) {
        const int value =
            -Two<true>(child.opp, child.own, k1, k3, -beta, -alpha, ChildDiff(disc_diff, child.flips));
        if (TakeValue(value, &best, &alpha, beta)) return best;
    }
    if (Play(k3, own, opp, &child)) {
        const int value =
            -Two<true>(child.opp, child.own, k1, k2, -beta, -alpha, ChildDiff(disc_diff, child.flips));
        return value > best ? value : best;
    }
    if (best != kNoValue) return best;
    if (ALLOW_PASS) return -ThreeOf<false>(opp, own, k1, k2, k3, -beta, -alpha, -disc_diff);
    return FinalScore(disc_diff, 3);
}

template <bool ALLOW_PASS>
int FourOf(uint64_t own, uint64_t opp, int k1, int k2, int k3, int k4, int alpha, int beta, int disc_diff) {
    CountNode();
    int best = kNoValue;
    Child child;
    // Each square leaves the other three in their given order.
    if (Play(k1, own, opp, &child)) {
        const int value = -ThreeOf<true>(child.opp, child.own, k2, k3, k4, -beta, -alpha,
                                         ChildDiff(disc_diff, child.flips));
        if (TakeValue(value, &best, &alpha, beta)) return best;
    }
    if (Play(k2, own, opp, &child)) {
        const int value = -ThreeOf<true>(child.opp, child.own, k1, k3, k4, -beta, -alpha,
                                         ChildDiff(disc_diff, child.flips));
        if (TakeValue(value, &best, &alpha, beta)) return best;
    }
    if (Play(k3, own, opp, &child)) {
        const int value = -ThreeOf<true>(child.opp, child.own, k1, k2, k4, -beta, -alpha,
                                         ChildDiff(disc_diff, child.flips));
        if (TakeValue(value, &best, &alpha, beta)) return best;
    }
    if (Play(k4, own, opp, &child)) {
        const int value = -ThreeOf<true>(child.opp, child.own, k1, k2, k3, -beta, -alpha,
                                         ChildDiff(disc_diff, child.flips));
        return value > best ? value : best;
    }
    if (best != kNoValue) return best;
    if (ALLOW_PASS) return -FourOf<false>(opp, own, k1, k2, k3, k4, -beta, -alpha, -disc_diff);
    return FinalScore(disc_diff, 4);
}

} // namespace

int SolveTwo(uint64_t own, uint64_t opp, int k1, int k2, int alpha, int beta, int disc_diff,
             bool allow_pass) {
    return allow_pass ? TwoOf<true>(own, opp, k1, k2, alpha, beta, disc_diff)
                      : TwoOf<false>(own, opp, k1, k2, alpha, beta, disc_diff);
}

int SolveThree(uint64_t own, uint64_t opp, int k1, int k2, int k3, int alpha, int beta, int disc_diff,
               bool allow_pass) {
    return allow_pass ? ThreeOf<true>(own, opp, k1, k2, k3, alpha, beta, disc_diff)
                      : ThreeOf<false>(own, opp, k1, k2, k3, alpha, beta, disc_diff);
}

int SolveFour(uint64_t own, uint64_t opp, int k1, int k2, int k3, int k4, int alpha, int beta, int disc_diff,
              bool allow_pass) {
    return allow_pass ? FourOf<true>(own, opp, k1, k2, k3, k4, alpha, beta, disc_diff)
                      : FourOf<false>(own, opp, k1, k2, k3, k4, alpha, beta, disc_diff);
}

int SearchParityMove(uint64_t own, uint64_t opp, const SolveSquares& list, uint64_t present, int n,
                     int parity, int i, const bit_moves::Flipped& turned, int alpha, int beta,
                     int disc_diff) {
    const int k = list.square[i];
    const uint64_t new_own = own | turned.discs | Bit(k);
    const uint64_t new_opp = opp & ~turned.discs;
    const int child_diff = ChildDiff(disc_diff, turned.count);
    const uint64_t rest = present & ~Bit(i);
    if (n == 5) {
        // The four left, in list order.
        uint64_t r = rest;
        const int a = list.square[__builtin_ctzll(r)];
        r &= r - 1;
        const int b = list.square[__builtin_ctzll(r)];
        r &= r - 1;
        const int c = list.square[__builtin_ctzll(r)];
        r &= r - 1;
        const int d = list.square[__builtin_ctzll(r)];
        return -FourOf<true>(new_opp, new_own, a, b, c, d, -beta, -alpha, child_diff);
    }
    int child_best;
    return -SolveParity(new_opp, new_own, list, rest, n - 1, parity ^ QuadrantBit(k), -beta, -alpha,
                        child_diff, true, &child_best);
}

int SolveParity(uint64_t own, uint64_t opp, const SolveSquares& list, uint64_t present, int n, int parity,
                int alpha, int beta, int disc_diff, bool allow_pass, int* best_move) {
    // The node counts; the stability bound.
    CountNode();
    *best_move = -1;
    if (alpha >= StabilityThreshold(n) && StableCutBits(own, opp, alpha, &beta)) return alpha;
    // Odd quadrants first, then even ones, each in list order: ForEachParityMove's walk, written out here
    // because a visitor that changes the window here costs a whole solve 3% more instructions.
    int best = kNoValue, best_square = -1;
    uint64_t group = present & list.in_parity[parity];
    const uint64_t even = present & ~group;
    for (int pass = 0; pass < 2; ++pass, group = even) {
        for (; group != 0; group &= group - 1) {
            const int i = __builtin_ctzll(group);
            const int k = list.square[i];
            bit_moves::Flipped turned;
            if (!PlayOnMasks(k, own, opp, &turned)) continue;
            const int value =
                SearchParityMove(own, opp, list, present, n, parity, i, turned, alpha, beta, disc_diff);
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
    // No legal move: a pass, or the game's end.
    if (best == kNoValue) {
        if (!allow_pass) return FinalScore(disc_diff, n);
        int child_best;
        return -SolveParity(opp, own, list, present, n, parity, -beta, -alpha, -disc_diff, false,
                            &child_best);
    }
    *best_move = best_square;
    return best;
}

SOLVER_BUILD_END

} // namespace last_empties
