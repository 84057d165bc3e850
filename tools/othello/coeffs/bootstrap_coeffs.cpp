// Values are set per square in 1/128 disc and shared out by coverage, as the engine's own stage 60 does
// with the disc count, so a position's value is close to the sum of its squares' values. Each entry is
// computed from its canonical index, so mirrored entries agree exactly.
#include "tools/othello/coeffs/bootstrap_coeffs.h"

#include <cmath>

#include "othello/engine/eval/eval.h"

namespace {

// Value of a black disc on each square (a white one counts negatively), by row and column 1 .. 8.
constexpr int SQUARE_VALUE[8][8] = {{800, 0, 80, 40, 40, 80, 0, 800}, {0, 0, 0, 0, 0, 0, 0, 0},
                                    {80, 0, 0, 0, 0, 0, 0, 80},       {40, 0, 0, 0, 0, 0, 0, 40},
                                    {40, 0, 0, 0, 0, 0, 0, 40},       {80, 0, 0, 0, 0, 0, 0, 80},
                                    {0, 0, 0, 0, 0, 0, 0, 0},         {800, 0, 80, 40, 40, 80, 0, 800}};
// Next to an empty corner (in the 3x3 corner table only): the X-square and the two C-squares.
constexpr int X_SQUARE_PENALTY = 400;
constexpr int C_SQUARE_PENALTY = 160;
constexpr int CORNER_TABLE = 9;

// The instances through each square, counted once when compiling: the count is asked for every digit of
// every table entry.
struct CoverageTable {
    int count[100];
    constexpr CoverageTable() : count{} {
        for (int square = 0; square < 100; square++) count[square] = SquareCoverage(square);
    }
};
constexpr CoverageTable kCoverage{};

double Sign(int digit) {
    return digit == SQ_BLACK ? 1.0 : digit == SQ_WHITE ? -1.0 : 0.0;
}

// The value of one table configuration in 1/128 disc.
double ConfigurationValue(int table, int index) {
    const PatternInstance& first = FirstInstanceOf(table);
    int digits[MAX_PATTERN_SQUARES];
    for (int k = 0; k < first.length; k++) {
        digits[k] = index % 3;
        index /= 3;
    }
    double value = 0.0;
    for (int k = 0; k < first.length; k++) {
        int square = first.squares[k];
        value += Sign(digits[k]) * SQUARE_VALUE[square / 10 - 1][square % 10 - 1] / kCoverage.count[square];
    }
    if (table == CORNER_TABLE && digits[0] == SQ_EMPTY)
        value -= Sign(digits[4]) * X_SQUARE_PENALTY + (Sign(digits[1]) + Sign(digits[3])) * C_SQUARE_PENALTY;
    return value;
}

} // namespace

std::vector<StoredStage> BootstrapStages() {
    // Every listed stage holds the same values; the stages after the last blend them with stage 60.
    StoredStage values = EmptyStoredStage(0);
    for (int t = 0; t < PATTERN_TABLE_COUNT; t++) {
        int32_t* table = values.entries.data() + PatternTableOffset(t);
        for (int i = 0; i < PATTERN_TABLE_SIZES[t]; i++)
            if (SymmetricIndex(t, i) >= i)
                table[i] = static_cast<int32_t>(std::lround(4.0 * ConfigurationValue(t, i)));
    }
    MirrorCanonicalEntries(values.entries);
    std::vector<StoredStage> stages;
    for (int number : BOOTSTRAP_STAGES) {
        stages.push_back(values);
        stages.back().stage = number;
    }
    return stages;
}
