// The last four empties. The order of the steps, the windows and the node counts are those of the mask
// solvers they stand in for (endgame.cpp): a search on top of them must not see a difference. The two
// empties solver is expanded into the three empties one, which calls it up to three times; a move is
// tried only when an opponent disc touches the square along a line that can hold a capture, as the mask
// solvers do before they call a kernel.
#include "othello/engine/endgame/last_empties.h"

#include "othello/engine/core/bit_moves.h"

namespace last_empties {

namespace {

using bit_moves::Bit;

constexpr int kNoValue = -12345678;

#if defined(__GNUC__)
#define LAST_EMPTIES_EXPAND __attribute__((always_inline)) inline
#else
#define LAST_EMPTIES_EXPAND inline
#endif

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
    if ((opp & bit_moves::kNeighbours[k]) == 0) return false;
    const bit_moves::Flipped turned = bit_moves::FlipsAt(k, own, opp);
    if (turned.count == 0) return false;
    child->own = own | turned.discs | Bit(k);
    child->opp = opp & ~turned.discs;
    child->flips = turned.count;
    return true;
}

// The mover's value with the one square last left after its move: own and opp the sets after the
// move, t the mover's lead less one. The opponent fills last if it can, else the mover does.
LAST_EMPTIES_EXPAND int LastSquareValue(int last, uint64_t own, uint64_t opp, int t, int alpha, int beta) {
    const int opponent_turns = bit_moves::LastFlipCountAt(last, opp);
    if (alpha < t - 2) {
        if (opponent_turns > 0) return t - 2 * opponent_turns;
    } else if (opponent_turns != 0) {
        return alpha; // any reply scores t - 2 or less
    }
    // The opponent passes; the mover fills the square if it can.
    if (t >= 0) {
        int value = t + 2;
        if (value < beta) value += 2 * bit_moves::LastFlipCountAt(last, own);
        return value;
    }
    if (t < beta) {
        const int turned = bit_moves::LastFlipCountAt(last, own);
        if (turned > 0) return t + 2 * turned + 2;
    }
    return t;
}

LAST_EMPTIES_EXPAND int Two(uint64_t own, uint64_t opp, int k1, int k2, int alpha, int beta, int disc_diff,
                            bool allow_pass, uint64_t& nodes) {
    ++nodes;
    int best = kNoValue;
    Child child;
    if (Play(k1, own, opp, &child)) {
        ++nodes;
        const int value = LastSquareValue(k2, child.own, child.opp, disc_diff + 2 * child.flips, alpha, beta);
        if (value > alpha) {
            if (value >= beta) return value;
            alpha = value;
        }
        best = value;
    }
    if (Play(k2, own, opp, &child)) {
        ++nodes;
        const int value = LastSquareValue(k1, child.own, child.opp, disc_diff + 2 * child.flips, alpha, beta);
        return value > best ? value : best;
    }
    if (best != kNoValue) return best;
    if (allow_pass) return -SolveTwo(opp, own, k1, k2, -beta, -alpha, -disc_diff, false, nodes);
    return FinalScore(disc_diff, 2);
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

int SolveTwo(uint64_t own, uint64_t opp, int k1, int k2, int alpha, int beta, int disc_diff, bool allow_pass,
             uint64_t& nodes) {
    return Two(own, opp, k1, k2, alpha, beta, disc_diff, allow_pass, nodes);
}

int SolveThree(uint64_t own, uint64_t opp, int k1, int k2, int k3, int alpha, int beta, int disc_diff,
               bool allow_pass, uint64_t& nodes) {
    ++nodes;
    int best = kNoValue;
    Child child;
    // Each square leaves the other two in their given order.
    if (Play(k1, own, opp, &child)) {
        const int value =
            -Two(child.opp, child.own, k2, k3, -beta, -alpha, ChildDiff(disc_diff, child.flips), true, nodes);
        if (TakeValue(value, &best, &alpha, beta)) return best;
    }
    if (Play(k2, own, opp, &child)) {
        const int value =
            -Two(child.opp, child.own, k1, k3, -beta, -alpha, ChildDiff(disc_diff, child.flips), true, nodes);
        if (TakeValue(value, &best, &alpha, beta)) return best;
    }
    if (Play(k3, own, opp, &child)) {
        const int value =
            -Two(child.opp, child.own, k1, k2, -beta, -alpha, ChildDiff(disc_diff, child.flips), true, nodes);
        return value > best ? value : best;
    }
    if (best != kNoValue) return best;
    if (allow_pass) return -SolveThree(opp, own, k1, k2, k3, -beta, -alpha, -disc_diff, false, nodes);
    return FinalScore(disc_diff, 3);
}

int SolveFour(uint64_t own, uint64_t opp, int k1, int k2, int k3, int k4, int alpha, int beta, int disc_diff,
              bool allow_pass, uint64_t& nodes) {
    ++nodes;
    int best = kNoValue;
    Child child;
    // Each square leaves the other three in their given order.
    if (Play(k1, own, opp, &child)) {
        const int value = -SolveThree(child.opp, child.own, k2, k3, k4, -beta, -alpha,
                                      ChildDiff(disc_diff, child.flips), true, nodes);
        if (TakeValue(value, &best, &alpha, beta)) return best;
    }
    if (Play(k2, own, opp, &child)) {
        const int value = -SolveThree(child.opp, child.own, k1, k3, k4, -beta, -alpha,
                                      ChildDiff(disc_diff, child.flips), true, nodes);
        if (TakeValue(value, &best, &alpha, beta)) return best;
    }
    if (Play(k3, own, opp, &child)) {
        const int value = -SolveThree(child.opp, child.own, k1, k2, k4, -beta, -alpha,
                                      ChildDiff(disc_diff, child.flips), true, nodes);
        if (TakeValue(value, &best, &alpha, beta)) return best;
    }
    if (Play(k4, own, opp, &child)) {
        const int value = -SolveThree(child.opp, child.own, k1, k2, k3, -beta, -alpha,
                                      ChildDiff(disc_diff, child.flips), true, nodes);
        return value > best ? value : best;
    }
    if (best != kNoValue) return best;
    if (allow_pass) return -SolveFour(opp, own, k1, k2, k3, k4, -beta, -alpha, -disc_diff, false, nodes);
    return FinalScore(disc_diff, 4);
}

} // namespace last_empties
