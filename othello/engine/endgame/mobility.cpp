// The replier's legal squares are found once for the whole board (bit_moves::LegalMoves); the list walk
// then only tests a bit per square, in list order, so the early return at the cut-off sees the squares in
// the same order as a per-square test would.
#include "othello/engine/endgame/mobility.h"

#include "othello/engine/core/bit_moves.h"
#include "othello/engine/endgame/solver_build.h"

SOLVER_BUILD_BEGIN

namespace {

// reply_weights by bit index.
constexpr bit_moves::BitIndexedPair kBitWeights = bit_moves::ByBitIndex(reply_weights);

} // namespace

int CountWeightedReplies(const last_empties::SolveSquares& list, uint64_t present, int parity, uint64_t reply,
                         uint64_t other, int cut_off) {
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

SOLVER_BUILD_END
