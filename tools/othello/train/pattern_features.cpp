// The squares of each instance are turned into bit numbers once; a position's codes are then read
// straight off the two 64-bit sets, highest digit first as the evaluation does.
#include "tools/othello/train/pattern_features.h"

#include <cassert>
#include <vector>

#include "othello/engine/eval/coeffs.h"

namespace {

int instance_bits[PATTERN_INSTANCE_COUNT][MAX_PATTERN_SQUARES];
std::vector<int> canonical_maps[PATTERN_TABLE_COUNT];

} // namespace

void InitPositionFeatures() {
    for (int i = 0; i < PATTERN_INSTANCE_COUNT; i++) {
        const PatternInstance& instance = PATTERN_INSTANCES[i];
        for (int k = 0; k < instance.length; k++)
            instance_bits[i][k] = 8 * (instance.squares[k] / 10 - 1) + instance.squares[k] % 10 - 1;
    }
    for (int t = 0; t < PATTERN_TABLE_COUNT; t++) {
        canonical_maps[t].resize(PATTERN_TABLE_SIZES[t]);
        BuildCanonicalMap(t, canonical_maps[t].data());
    }
}

void ComputePositionFeatures(uint64_t own, uint64_t opp, PositionFeatures* out) {
    assert(!canonical_maps[0].empty());
    for (int i = 0; i < PATTERN_INSTANCE_COUNT; i++) {
        const PatternInstance& instance = PATTERN_INSTANCES[i];
        int index = 0;
        for (int k = instance.length - 1; k >= 0; k--) {
            const int bit = instance_bits[i][k];
            index = 3 * index + 1 - static_cast<int>((own >> bit) & 1) + static_cast<int>((opp >> bit) & 1);
        }
        out->index[i] = index;
        out->canonical[i] = static_cast<uint16_t>(canonical_maps[instance.table][index]);
    }
}
