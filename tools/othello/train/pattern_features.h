// Pattern features of a position as the engine's evaluation reads them: for each of the 46 pattern
// instances (the engine's own list, eval.h), the base-3 code of its squares for the side to move
// (its discs digit 0, empty 1, the opponent's discs 2, which is how the evaluation reads a table for
// White too), and that code's canonical index min(i, symmetry(i)), the entry the coefficient file
// stores.
#pragma once

#include <cstdint>

#include "othello/engine/eval/eval.h"

struct PositionFeatures {
    int index[PATTERN_INSTANCE_COUNT]; // the instance's code, 0 .. 3^n - 1
    uint16_t canonical[PATTERN_INSTANCE_COUNT];
};

// Builds the squares of every instance as bits and the canonical maps (needs BuildLineTables).
void InitPositionFeatures();
// own: the discs of the side to move, opp: its opponent's (a1 = bit 0 ... h8 = bit 63).
void ComputePositionFeatures(uint64_t own, uint64_t opp, PositionFeatures* out);
// The table of an instance.
inline int InstanceTable(int instance) {
    return PATTERN_INSTANCES[instance].table;
}
