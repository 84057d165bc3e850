// The evaluation is the leaf of every search, so it reads the 46 instances as straight-line code: the
// templates below expand the instance list into one index computation and one look-up per instance,
// with the board squares as constants, separately for Black and for White. White reads each table
// backwards from its last entry, which is the same as exchanging the colours of every digit.
#include "othello/engine/eval/eval.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "othello/engine/core/score.h"
#include "othello/engine/eval/coeffs.h"
#include "othello/engine/eval/pattern_codes.h"

namespace {

constexpr bool InstancesAreWellFormed() {
    for (const PatternInstance& instance : PATTERN_INSTANCES) {
        if (instance.table < 0 || instance.table >= PATTERN_TABLE_COUNT) return false;
        if (instance.length != PATTERN_TABLE_DIGITS[instance.table]) return false;
        for (int k = 0; k < instance.length; k++) {
            int square = instance.squares[k];
            if (square / 10 < 1 || square / 10 > 8 || square % 10 < 1 || square % 10 > 8) return false;
            for (int j = 0; j < k; j++)
                if (instance.squares[j] == square) return false;
        }
    }
    return true;
}
static_assert(InstancesAreWellFormed(), "every instance has its table's digit count of distinct squares");

// Base-3 code of instance I from digit K up: cell(K) + 3 * code(K + 1 ...), the last square highest. The
// instance is named by reference: a copy is folded away when optimised, but an unoptimised (sanitizer) build
// would copy the record at every digit of every evaluation.
template <int I, int K> inline int InstanceCode() {
    constexpr const PatternInstance& instance = PATTERN_INSTANCES[I];
    if constexpr (K == instance.length - 1)
        return pos.board[instance.squares[K]];
    else
        return pos.board[instance.squares[K]] + 3 * InstanceCode<I, K + 1>();
}

template <std::size_t... I> inline int BlackSum(const StageWeights& weights, std::index_sequence<I...>) {
    return (0 + ... + weights.tables[PATTERN_INSTANCES[I].table][InstanceCode<I, 0>()]);
}

template <std::size_t... I> inline int WhiteSum(const StageWeights& weights, std::index_sequence<I...>) {
    return (0 + ... + weights.table_ends[PATTERN_INSTANCES[I].table][-InstanceCode<I, 0>()]);
}

// The start of an evaluation: a colour without discs has lost everything (null, with *score the
// side's value); else the stage's set, prepared on first use.
const StageWeights* StageOfPosition(int side, int* score) {
    assert(pos.placed_count >= 0 && pos.placed_count <= FINAL_STAGE);
    if (pos.black_discs[pos.placed_count] == 0 || pos.white_discs[pos.placed_count] == 0) {
        const bool black_lost = pos.black_discs[pos.placed_count] == 0;
        *score = black_lost == (side == SQ_BLACK) ? -WIPEOUT_SCORE : WIPEOUT_SCORE;
        return nullptr;
    }
    const int stage = pattern_weights.stage_map[pos.placed_count];
    StageWeights& weights = pattern_weights.stage_weights[stage];
    if (!weights.ready) PrepareStage(stage);
    return &weights;
}

} // namespace

int EvaluatePosition(int side) {
    int score = 0;
    const StageWeights* weights = StageOfPosition(side, &score);
    if (weights == nullptr) return score;
    // The constant, then one entry per instance.
    int sum = (pos.placed_count & 1) ? weights->base_odd : weights->base_even;
    if (side == SQ_BLACK)
        sum += BlackSum(*weights, std::make_index_sequence<PATTERN_INSTANCE_COUNT>());
    else
        sum += WhiteSum(*weights, std::make_index_sequence<PATTERN_INSTANCE_COUNT>());
    // Reduced to 16 bits (the coefficient writer keeps real sums far inside that range).
    return static_cast<int16_t>(sum);
}

int EvaluateByCodes(int side) {
    int score = 0;
    const StageWeights* weights = StageOfPosition(side, &score);
    if (weights == nullptr) return score;
    return pattern_codes::Evaluate(*weights, pattern_codes::BoardCodes(), side, pos.placed_count);
}
