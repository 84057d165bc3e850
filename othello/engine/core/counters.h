// Node and evaluation counters as two 32-bit words (hundreds of millions, units), so a hot loop can add
// to the units word directly and let readers carry the excess.
#pragma once

#include <cstdint>

struct BigCount {
    uint32_t hundred_millions;
    uint32_t units;
};

extern BigCount node_count;
extern BigCount eval_count;

void ClearBigCount(BigCount* count);
uint32_t NormaliseBigCount(BigCount* count);
double BigCountValue(BigCount* count);
uint32_t AddBigCount(BigCount* destination, const BigCount* source);
