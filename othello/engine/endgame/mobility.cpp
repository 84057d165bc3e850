// The replier's legal squares are found once for the whole board (bit_moves::LegalMoves); the list walk
// then only tests a bit per square, in list order, so the early return at the cut-off sees the squares in
// the same order as a per-square test would.
#include "othello/engine/endgame/mobility.h"

#include "othello/engine/core/bit_moves.h"

// clang-format off
constexpr int reply_weights[2][100] = {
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
