// The two-word node and evaluation counters.
#include "othello/engine/core/counters.h"

NodeCounters counters;

namespace {
constexpr uint32_t HUNDRED_MILLION = 100000000u;
}

void ClearBigCount(BigCount* count) {
    count->hundred_millions = 0;
    count->units = 0;
}

uint32_t NormaliseBigCount(BigCount* count) {
    // Carries each whole hundred million out of units by repeated subtraction. For example, units
    // 250000007 adds 2 to hundred_millions and leaves 50000007. It returns the carried units word.
    while (count->units >= HUNDRED_MILLION) {
        count->units -= HUNDRED_MILLION;
        count->hundred_millions += 1;
    }
    return count->units;
}

double BigCountValue(BigCount* count) {
    // Normalises first because the hot loops add to units alone, so units may hold more than a
    // hundred million. For example, hundred_millions 3 and units 5 give 300000005.
    NormaliseBigCount(count);
    return static_cast<double>(count->hundred_millions) * 100000000.0 + static_cast<double>(count->units);
}

uint32_t AddBigCount(BigCount* destination, const BigCount* source) {
    destination->units += source->units;
    destination->hundred_millions += source->hundred_millions;
    return NormaliseBigCount(destination);
}
