// Node and evaluation counters as two 32-bit words (hundreds of millions, units), so a hot loop can add
// to the units word directly and let readers carry the excess.
#pragma once

#include <cstdint>

struct BigCount {
    uint32_t hundred_millions;
    uint32_t units;
};

// The engine's two counters: nodes searched (every search adds to node_count) and static and final
// evaluations (the midgame search and TerminalScore add to eval_count). One object, `counters`, both 0 at
// the start; the move computation clears both at the start of a computation that is a move of the game,
// an analysis clears the node count, and readers normalise first (the hot loops add to units alone).
struct NodeCounters {
    BigCount node_count = {0, 0};
    BigCount eval_count = {0, 0};
};

extern NodeCounters counters;

void ClearBigCount(BigCount* count);
uint32_t NormaliseBigCount(BigCount* count);
double BigCountValue(BigCount* count);
uint32_t AddBigCount(BigCount* destination, const BigCount* source);
