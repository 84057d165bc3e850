// Loading and staging of the pattern coefficients. The file is untrusted: its stage list is checked
// (count, range, order) before any record is indexed by it, and a stream that ends early or has lost or
// spoilt its gzip trailer is refused instead of being read as garbage (what follows the last stage is not
// used, but the stream is read to its end, where zlib checks the trailer). Everything else
// follows the file's own layout: per stage two constants and the canonical entries of the 11 tables, the
// mirrored entries filled in from the symmetry maps.
#include "othello/engine/eval/coeffs.h"

#include <array>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "othello/engine/core/fatal.h"
#include "othello/engine/eval/eval.h"

PatternWeights pattern_weights;

namespace {

void IndexDigits(int index, int count, int* digits) {
    for (int k = 0; k < count; k++) {
        digits[k] = index % 3;
        index /= 3;
    }
}

int DigitsIndex(const int* digits, int count) {
    int index = 0;
    for (int k = count - 1; k >= 0; k--) index = 3 * index + digits[k];
    return index;
}

// A double brought into the 16-bit range, truncated toward zero (NaN counts as 0).
int16_t SaturatedEntry(double value) {
    if (!(value == value)) return 0;
    if (value >= 32767.0) return 32767;
    if (value <= -32768.0) return -32768;
    return static_cast<int16_t>(value);
}

} // namespace

namespace {

// One table's symmetry with its digit count and kind known when compiling, so that the digit loops run
// straight: the writers, the loader and the trainer ask for every entry of every table.
template <int TABLE> int SymmetricIndexIn(int index) {
    constexpr int n = PATTERN_TABLE_DIGITS[TABLE];
    constexpr int symmetry = PATTERN_TABLE_SYMMETRY[TABLE];
    if constexpr (symmetry != SYMMETRY_REVERSAL && symmetry != SYMMETRY_EDGE_MIRROR &&
                  symmetry != SYMMETRY_CORNER_FLIP) {
        return index;
    } else {
        int d[n], e[n];
        IndexDigits(index, n, d);
        if constexpr (symmetry == SYMMETRY_REVERSAL) {
            for (int k = 0; k < n; k++) e[k] = d[n - 1 - k];
        } else if constexpr (symmetry == SYMMETRY_EDGE_MIRROR) {
            static_assert(n == 10, "an edge with its two X-squares");
            for (int k = 0; k < 8; k++) e[k] = d[7 - k];
            e[8] = d[9];
            e[9] = d[8];
        } else {
            static_assert(n == 9, "a 3x3 corner");
            for (int r = 0; r < 3; r++)
                for (int c = 0; c < 3; c++) e[3 * r + c] = d[3 * c + r];
        }
        return DigitsIndex(e, n);
    }
}

template <std::size_t... T> constexpr auto SymmetryFunctions(std::index_sequence<T...>) {
    return std::array<int (*)(int), sizeof...(T)>{&SymmetricIndexIn<static_cast<int>(T)>...};
}
constexpr auto kSymmetryFunctions = SymmetryFunctions(std::make_index_sequence<PATTERN_TABLE_COUNT>());

} // namespace

int SymmetricIndex(int table, int index) {
    return kSymmetryFunctions[table](index);
}

void BuildCanonicalMap(int table, int* map) {
    for (int i = 0; i < PATTERN_TABLE_SIZES[table]; i++) {
        int mirror = SymmetricIndex(table, i);
        map[i] = mirror < i ? mirror : i;
    }
}

void InitBlockPool() {
    // A second load (the tests load many files) gives the blocks of the first one back.
    for (int b = 0; b < pattern_weights.block_count; b++) {
        free(pattern_weights.weight_blocks[b]);
        pattern_weights.weight_blocks[b] = nullptr;
    }
    for (int b = 0; b < MAX_WEIGHT_BLOCKS; b++) pattern_weights.block_in_use[b] = 0;
    pattern_weights.block_count = 0;
}

int AllocateWeightBlock(int16_t** tables) {
    int block = 0;
    while (block < pattern_weights.block_count && pattern_weights.block_in_use[block]) block++;
    if (block == pattern_weights.block_count) {
        if (pattern_weights.block_count == MAX_WEIGHT_BLOCKS)
            FatalError("%s @ #%d\n", "Memory allocation failure", pattern_weights.block_count);
        pattern_weights.weight_blocks[block] = static_cast<WeightBlock*>(CheckedAlloc(sizeof(WeightBlock)));
        pattern_weights.block_count++;
    }
    pattern_weights.block_in_use[block] = 1;
    for (int t = 0; t < PATTERN_TABLE_COUNT; t++)
        tables[t] = pattern_weights.weight_blocks[block]->entries + PatternTableOffset(t);
    return block;
}

void FreeWeightBlock(int block) {
    assert(block >= 0 && block < pattern_weights.block_count);
    pattern_weights.block_in_use[block] = 0;
}

void AllocateStageBlock(int stage) {
    pattern_weights.stage_weights[stage].block_number =
        AllocateWeightBlock(pattern_weights.stage_weights[stage].tables);
}

int ReadCoefficientWord(gzFile file) {
    int high = gzgetc(file);
    int low = gzgetc(file);
    if (high < 0 || low < 0) return -1;
    return (256 * high + low) & 0xFFFF;
}

int ReadWeightTable(int16_t* destination, const int* map, int size, gzFile file) {
    // Entries are read in increasing index order, so a mirrored entry's canonical partner (map[i] < i)
    // is already there.
    for (int i = 0; i < size; i++) {
        if (map != nullptr && map[i] != i) {
            destination[i] = destination[map[i]];
        } else {
            int word = ReadCoefficientWord(file);
            if (word < 0) return 0;
            destination[i] = static_cast<int16_t>(StoredToScore(word));
        }
    }
    if (map != nullptr) {
        for (int i = 0; i < size; i++) {
            if (destination[i] != destination[map[i]]) {
                printf("%s @ %d <--> %d of %d\n", "Mirror symmetry error", i, map[i], size);
                printf("%d <--> %d\n", destination[i], destination[map[i]]);
                exit(1);
            }
        }
    }
    return 1;
}

int ReadStageTables(gzFile file) {
    // 1. The canonical maps of the tables that have a symmetry.
    std::vector<std::vector<int>> maps(PATTERN_TABLE_COUNT);
    for (int t = 0; t < PATTERN_TABLE_COUNT; t++) {
        if (PATTERN_TABLE_SYMMETRY[t] == SYMMETRY_NONE) continue;
        maps[t].resize(PATTERN_TABLE_SIZES[t]);
        BuildCanonicalMap(t, maps[t].data());
    }
    // 2. One block per listed stage, in list order.
    for (int i = 0; i < pattern_weights.listed_stage_count - 1; i++) {
        StageWeights& weights = pattern_weights.stage_weights[pattern_weights.listed_stages[i]];
        int base_word = ReadCoefficientWord(file);
        int bonus_word = ReadCoefficientWord(file);
        if (base_word < 0 || bonus_word < 0) return 0;
        weights.base_value = static_cast<int16_t>(StoredToScore(base_word));
        weights.odd_bonus = static_cast<int16_t>(StoredToScore(bonus_word));
        weights.base_odd = static_cast<int16_t>(weights.base_value + weights.odd_bonus);
        weights.base_even = weights.base_value;
        for (int t = 0; t < PATTERN_TABLE_COUNT; t++) {
            const int* map = maps[t].empty() ? nullptr : maps[t].data();
            if (!ReadWeightTable(weights.tables[t], map, PATTERN_TABLE_SIZES[t], file)) return 0;
        }
    }
    return 1;
}

void BuildFinalStage() {
    StageWeights& final_stage = pattern_weights.stage_weights[FINAL_STAGE];
    for (int t = 0; t < PATTERN_TABLE_COUNT; t++) {
        const PatternInstance& first = FirstInstanceOf(t);
        const int n = PATTERN_TABLE_DIGITS[t];
        int coverage[MAX_PATTERN_SQUARES];
        for (int k = 0; k < n; k++) coverage[k] = SquareCoverage(first.squares[k]);
        int d[MAX_PATTERN_SQUARES];
        for (int i = 0; i < PATTERN_TABLE_SIZES[t]; i++) {
            IndexDigits(i, n, d);
            double sum = 0.0;
            for (int k = 0; k < n; k++) {
                int disc = d[k] == SQ_BLACK ? 1 : d[k] == SQ_WHITE ? -1 : 0;
                sum += static_cast<double>(disc) / coverage[k];
            }
            final_stage.tables[t][i] = static_cast<int16_t>(floor(128.0 * sum + 0.5));
        }
    }
}

void ScaleFromAdjustFile(double disc_factor, double edge_factor, double corner_factor,
                         double x_square_factor) {
    const int16_t* final_entries =
        pattern_weights.weight_blocks[pattern_weights.stage_weights[FINAL_STAGE].block_number]->entries;
    // Each square's share is truncated on its own, so the edge table keeps its mirror symmetry (a
    // running truncation would depend on the order of the squares).
    const double edge_step = trunc(128.0 * edge_factor);
    const double corner_step = trunc(64.0 * corner_factor);
    const double x_square_step = trunc(64.0 * x_square_factor);
    for (int i = 0; i < pattern_weights.listed_stage_count - 1; i++) {
        int16_t* entries =
            pattern_weights
                .weight_blocks[pattern_weights.stage_weights[pattern_weights.listed_stages[i]].block_number]
                ->entries;
        // 1. The disc factor, on every table.
        for (int e = 0; e < WEIGHT_BLOCK_ENTRIES; e++)
            entries[e] = SaturatedEntry(trunc(entries[e] + disc_factor * final_entries[e]));
        // 2. Edge, corner and X-square factors, on the edge table.
        int d[MAX_PATTERN_SQUARES];
        for (int index = 0; index < PATTERN_TABLE_SIZES[0]; index++) {
            IndexDigits(index, 10, d);
            auto sign = [](int digit) { return digit == SQ_BLACK ? 1.0 : digit == SQ_WHITE ? -1.0 : 0.0; };
            double w = 0.0;
            for (int k = 1; k <= 6; k++) w += sign(d[k]) * edge_step;
            w += (sign(d[0]) + sign(d[7])) * corner_step;
            if (d[0] == SQ_EMPTY) w += sign(d[8]) * x_square_step;
            if (d[7] == SQ_EMPTY) w += sign(d[9]) * x_square_step;
            entries[index] = SaturatedEntry(entries[index] + w);
        }
    }
}

void BlendTables(int16_t* destination, int size, const int16_t* first, int first_weight,
                 const int16_t* second, int second_weight) {
    const int total = first_weight + second_weight;
    for (int i = 0; i < size; i++)
        destination[i] = static_cast<int16_t>((first_weight * first[i] + second_weight * second[i]) / total);
}

void PrepareStage(int stage) {
    assert(stage >= 0 && stage < STAGE_COUNT);
    StageWeights& weights = pattern_weights.stage_weights[stage];
    if (weights.ready) return;
    // 1. An unlisted stage is blended from its listed neighbours, nearer one weighing more.
    if (!weights.present) {
        const StageWeights& prev = pattern_weights.stage_weights[weights.prev_listed];
        const StageWeights& next = pattern_weights.stage_weights[weights.next_listed];
        int a = weights.next_listed - stage, b = stage - weights.prev_listed;
        if (weights.prev_listed == weights.next_listed) a = b = 1;
        weights.base_value = static_cast<int16_t>((a * prev.base_value + b * next.base_value) / (a + b));
        weights.base_even = weights.base_value;
        weights.odd_bonus = static_cast<int16_t>((a * prev.odd_bonus + b * next.odd_bonus) / (a + b));
        weights.base_odd = static_cast<int16_t>(weights.base_value + weights.odd_bonus);
        AllocateStageBlock(stage);
        for (int t = 0; t < PATTERN_TABLE_COUNT; t++)
            BlendTables(weights.tables[t], PATTERN_TABLE_SIZES[t], prev.tables[t], a, next.tables[t], b);
    }
    // 2. White reads every table backwards from its last entry.
    for (int t = 0; t < PATTERN_TABLE_COUNT; t++)
        weights.table_ends[t] = weights.tables[t] + PATTERN_TABLE_SIZES[t] - 1;
    weights.ready = 1;
}

void ReleaseStage(int stage) {
    assert(stage >= 0 && stage < STAGE_COUNT);
    StageWeights& weights = pattern_weights.stage_weights[stage];
    if (!weights.ready) return;
    if (!weights.present) FreeWeightBlock(weights.block_number);
    weights.ready = 0;
}

void ReleaseStagesBelow(int n) {
    if (n > STAGE_COUNT) n = STAGE_COUNT;
    for (int stage = 0; stage < n; stage++) ReleaseStage(stage);
}

namespace {

// Reads the stage list (steps 5 and 6 of the load): counts and stage numbers are checked before they
// index anything. Returns the text of what is wrong, or null.
const char* ReadStageList(gzFile file) {
    int n = ReadCoefficientWord(file);
    if (n < 0) return "Coefficient file ends early or is damaged";
    if (n < 2 || n > STAGE_COUNT) return "Bad number of stages in coefficient file";
    int previous = -1;
    for (int i = 0; i < n - 1; i++) {
        int stage = ReadCoefficientWord(file);
        if (stage < 0) return "Coefficient file ends early or is damaged";
        if (stage <= previous || stage >= FINAL_STAGE) return "Bad stage number in coefficient file";
        pattern_weights.listed_stages[i] = stage;
        int from = i == 0 ? 0 : previous;
        int low = i == 0 ? stage : previous;
        for (int s = from; s < stage; s++) {
            pattern_weights.stage_weights[s].prev_listed = low;
            pattern_weights.stage_weights[s].next_listed = stage;
        }
        pattern_weights.stage_weights[stage].present = 1;
        AllocateStageBlock(stage);
        previous = stage;
    }
    pattern_weights.listed_stages[n - 1] = FINAL_STAGE;
    pattern_weights.listed_stage_count = n;
    for (int s = previous; s < FINAL_STAGE; s++) {
        pattern_weights.stage_weights[s].prev_listed = previous;
        pattern_weights.stage_weights[s].next_listed = FINAL_STAGE;
    }
    pattern_weights.stage_weights[FINAL_STAGE].present = 1;
    AllocateStageBlock(FINAL_STAGE);
    return nullptr;
}

// Nothing after the last stage block is used, but the stream is read on to its end, since zlib checks the
// gzip trailer's length and checksum only when a read reaches it: a stream cut short or spoilt is refused.
const char* CheckCoefficientEnd(gzFile file) {
    char rest[4096];
    int read = 0;
    while ((read = gzread(file, rest, sizeof rest)) > 0) {
    }
    int status = Z_OK;
    gzerror(file, &status);
    return read == 0 && status == Z_OK ? nullptr : "Coefficient file ends early or is damaged";
}

void BuildStageMap() {
    int listed[STAGE_COUNT] = {};
    for (int i = 0; i < pattern_weights.listed_stage_count; i++) listed[pattern_weights.listed_stages[i]] = 1;
    const int first = pattern_weights.listed_stages[0];
    for (int s = 0; s < first; s++) pattern_weights.stage_map[s] = first;
    // Below each listed stage L, L - 2, L - 4, ... get sets of their own and the odd steps between use
    // the set just above them.
    int representative = FINAL_STAGE;
    for (int s = FINAL_STAGE; s >= first; s--) {
        if (listed[s] || representative == s + 2) {
            pattern_weights.stage_map[s] = s;
            representative = s;
        } else {
            pattern_weights.stage_map[s] = representative;
        }
    }
}

void ApplyAdjustFile(const char* adjust_path) {
    if (adjust_path == nullptr) return;
    FILE* file = fopen(adjust_path, "r");
    if (file == nullptr) return;
    double factors[4] = {0.0, 0.0, 0.0, 0.0};
    if (fscanf(file, "%lf %lf %lf %lf", &factors[0], &factors[1], &factors[2], &factors[3]) < 0) {
        // An empty file leaves every factor at 0.
    }
    fclose(file);
    for (double& factor : factors)
        if (!std::isfinite(factor)) factor = 0.0;
    ScaleFromAdjustFile(factors[0], factors[1], factors[2], factors[3]);
}

} // namespace

void LoadPatternWeightsFrom(const char* coeff_path, const char* adjust_path) {
    // 1. The pool, and every record cleared.
    InitBlockPool();
    memset(pattern_weights.stage_weights, 0, sizeof(pattern_weights.stage_weights));
    // 2. The file.
    gzFile file = gzopen(coeff_path, "rb");
    if (file == nullptr) FatalError("%s '%s'\n", "Unable to open coefficient file", coeff_path);
    // 3. The two magic words.
    int magic_1 = ReadCoefficientWord(file);
    int magic_2 = ReadCoefficientWord(file);
    if (magic_1 != COEFF_MAGIC_1 || magic_2 != COEFF_MAGIC_2) {
        gzclose(file);
        FatalError("%s: %s", coeff_path, "Wrong checksum in , might be an old version");
    }
    // 4.-6. The stage list, with a block for every listed stage and for stage 60.
    const char* problem = ReadStageList(file);
    // 7. The stage blocks, and the end of the file right after them.
    if (problem == nullptr && !ReadStageTables(file)) problem = "Coefficient file ends early or is damaged";
    if (problem == nullptr) problem = CheckCoefficientEnd(file);
    gzclose(file);
    if (problem != nullptr) FatalError("%s '%s'\n", problem, coeff_path);
    // 8. Stage 60 from the disc count.
    BuildFinalStage();
    StageWeights& final_stage = pattern_weights.stage_weights[FINAL_STAGE];
    final_stage.base_even = final_stage.base_odd = final_stage.odd_bonus = final_stage.base_value = 0;
    // 9. The optional hand-set factors.
    ApplyAdjustFile(adjust_path);
    // 10. Which set evaluates each stage.
    BuildStageMap();
}

void LoadPatternWeights() {
    std::string path = ProgramFolder() + "coeffs2.bin";
    LoadPatternWeightsFrom(path.c_str(), "adjust.txt");
}
