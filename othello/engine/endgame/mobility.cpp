// The replier's legal squares are found once for the whole board with shifted masks (a run of the other
// side's discs grown from the replier's discs in each of the eight directions, then one step further
// onto an empty square); the list walk then only tests a bit per node, in list order, so the early return
// at the cut-off sees the squares in the same order as a per-square test would.
#include "othello/engine/endgame/mobility.h"

#include "othello/engine/core/bit_moves.h"
#include "othello/engine/endgame/kernels.h"

namespace {

// reply_weights by bit index.
constexpr bit_moves::BitIndexedPair kBitWeights = bit_moves::ByBitIndex(reply_weights);

constexpr uint64_t kNotColumnA = 0xFEFEFEFEFEFEFEFEull;
constexpr uint64_t kNotColumnH = 0x7F7F7F7F7F7F7F7Full;

// One step of S squares: towards higher bit indices (a left shift) when S > 0, lower ones when S < 0.
template <int S> inline uint64_t Step(uint64_t bits) {
    if constexpr (S > 0)
        return bits << S;
    else
        return bits >> -S;
}

// Squares reached by a run of opp discs from own in the direction of a step of S, one step past the
// run; wrap-around across the board's side is cut by keep, the squares such a step can land on.
template <int S> inline uint64_t RunEnds(uint64_t own, uint64_t opp, uint64_t keep) {
    const uint64_t inner = opp & keep;
    uint64_t run = inner & Step<S>(own);
    run |= inner & Step<S>(run);
    const uint64_t pairs = inner & Step<S>(inner);
    run |= pairs & Step<2 * S>(run);
    run |= pairs & Step<2 * S>(run);
    return Step<S>(run) & keep;
}

} // namespace

uint64_t LegalMoveBits(uint64_t own, uint64_t opp) {
    // A left shift by 1 or 9 moves towards column h, so its targets can never be in column a; a left
    // shift by 7 moves towards column a. The right shifts mirror that.
    const uint64_t reached = RunEnds<1>(own, opp, kNotColumnA) | RunEnds<-1>(own, opp, kNotColumnH) |
                             RunEnds<8>(own, opp, ~uint64_t{0}) | RunEnds<-8>(own, opp, ~uint64_t{0}) |
                             RunEnds<9>(own, opp, kNotColumnA) | RunEnds<-9>(own, opp, kNotColumnH) |
                             RunEnds<7>(own, opp, kNotColumnH) | RunEnds<-7>(own, opp, kNotColumnA);
    return reached & ~(own | opp);
}

int CountWeightedReplies(const EmptySquare* first, int parity, uint32_t reply_upper, uint32_t reply_lower,
                         uint32_t other_upper, uint32_t other_lower, int cut_off) {
    const uint64_t legal = LegalMoveBits(MaskBits(DiscMask{reply_upper, reply_lower}),
                                         MaskBits(DiscMask{other_upper, other_lower}));
    int sum = 0;
    if (legal == 0) return 0;
    for (const EmptySquare* node = first; node != nullptr; node = node->next) {
        const int square = node->square;
        const int k = 8 * (square / 10 - 1) + square % 10 - 1;
        if (!((legal >> k) & 1)) continue;
        sum += reply_weights[(node->region & parity) != 0][square];
        if (sum > cut_off) return sum;
    }
    return sum;
}

int CountWeightedRepliesBits(const last_empties::SolveSquares& list, uint64_t present, int parity,
                             uint64_t reply, uint64_t other, int cut_off) {
    const uint64_t legal = bit_moves::LegalMoves(reply, other);
    if (legal == 0) return 0;
    const uint64_t odd = list.in_parity[parity];
    int sum = 0;
    for (uint64_t rest = present; rest != 0; rest &= rest - 1) {
        const int i = __builtin_ctzll(rest);
        const int k = list.square[i];
        if (!((legal >> k) & 1)) continue;
        sum += kBitWeights.by_bit[(odd >> i) & 1][k];
        if (sum > cut_off) return sum;
    }
    return sum;
}
