// The file is written in one piece: the words are laid out big-endian in memory, compressed to a
// temporary file beside the target and renamed over it, so a failed run never leaves half a file.
#include "tools/othello/coeffs/coeffs_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <zlib.h>

#include "common/file_write.h"
#include "othello/engine/eval/eval.h"

// The constants keep their zero defaults. Every table entry is set to zero.
StoredStage EmptyStoredStage(int stage) {
    StoredStage result;
    result.stage = stage;
    result.entries.assign(WEIGHT_BLOCK_ENTRIES, 0);
    return result;
}

// Treats the smaller index of each mirror pair as canonical. Since SymmetricIndex is its own
// inverse, the canonical entry's own mirror is larger, so it is never overwritten and one pass
// suffices.
void MirrorCanonicalEntries(std::vector<int32_t>& entries) {
    for (int t = 0; t < PATTERN_TABLE_COUNT; t++) {
        int32_t* table = entries.data() + PatternTableOffset(t);
        for (int i = 0; i < PATTERN_TABLE_SIZES[t]; i++) {
            int mirror = SymmetricIndex(t, i);
            if (mirror < i) table[i] = table[mirror];
        }
    }
}

// A worst case: it takes each table's largest magnitude for every instance at once. If the
// converted base is 100 and the odd bonus is -300, the constant part is max(100, 200) = 200. The
// sum is kept in long long and capped at INT32_MAX.
int EvaluationBound(const StoredStage& stage) {
    long long bound = std::max(std::abs(StoredToScore(stage.base_value)),
                               std::abs(StoredToScore(stage.base_value) + StoredToScore(stage.odd_bonus)));
    for (int t = 0; t < PATTERN_TABLE_COUNT; t++) {
        const int32_t* table = stage.entries.data() + PatternTableOffset(t);
        int extreme = 0;
        for (int i = 0; i < PATTERN_TABLE_SIZES[t]; i++)
            extreme = std::max(extreme, std::abs(StoredToScore(table[i])));
        bound += static_cast<long long>(extreme) * InstancesOfTable(t);
    }
    return bound > INT32_MAX ? INT32_MAX : static_cast<int>(bound);
}

namespace {

// The file stores each value as one signed 16-bit word.
bool FitsWord(int32_t value) {
    return value >= INT16_MIN && value <= INT16_MAX;
}

// Returns the first problem found, checked in this order: size, constants, each entry's range and
// symmetry, then the bound. The size check comes first because the later loops index entries by
// table offsets.
std::string StageProblem(const StoredStage& stage) {
    char text[160];
    if (stage.entries.size() != static_cast<size_t>(WEIGHT_BLOCK_ENTRIES)) {
        snprintf(text, sizeof text, "stage %d has %zu entries, not %d", stage.stage, stage.entries.size(),
                 WEIGHT_BLOCK_ENTRIES);
        return text;
    }
    if (!FitsWord(stage.base_value) || !FitsWord(stage.odd_bonus)) {
        snprintf(text, sizeof text, "stage %d: a constant does not fit 16 bits", stage.stage);
        return text;
    }
    for (int t = 0; t < PATTERN_TABLE_COUNT; t++) {
        const int32_t* table = stage.entries.data() + PatternTableOffset(t);
        for (int i = 0; i < PATTERN_TABLE_SIZES[t]; i++) {
            if (!FitsWord(table[i])) {
                snprintf(text, sizeof text, "stage %d table %d entry %d: %d does not fit 16 bits",
                         stage.stage, t, i, table[i]);
                return text;
            }
            int mirror = SymmetricIndex(t, i);
            // The file keeps only canonical entries, so a mirrored partner with a different value
            // could not be stored.
            if (table[mirror] != table[i]) {
                snprintf(text, sizeof text, "stage %d table %d: entries %d and %d differ (%d, %d)",
                         stage.stage, t, i, mirror, table[i], table[mirror]);
                return text;
            }
        }
    }
    int bound = EvaluationBound(stage);
    if (bound > MAX_EVALUATION_BOUND) {
        snprintf(text, sizeof text, "stage %d can reach %d, above %d", stage.stage, bound,
                 MAX_EVALUATION_BOUND);
        return text;
    }
    return "";
}

// Writes the high byte first. For negative values the masks give the two's-complement bytes, so -2
// becomes 0xFF 0xFE.
void PutWord(std::vector<unsigned char>& bytes, int value) {
    bytes.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
    bytes.push_back(static_cast<unsigned char>(value & 0xFF));
}

} // namespace

std::string CheckStoredStages(const std::vector<StoredStage>& stages) {
    if (stages.empty() || stages.size() > static_cast<size_t>(FINAL_STAGE))
        return "between 1 and 60 stages needed";
    // Starting at -1 lets the first stage be 0. Each later number must be above the one before it
    // and below FINAL_STAGE.
    int previous = -1;
    for (const StoredStage& stage : stages) {
        if (stage.stage <= previous || stage.stage >= FINAL_STAGE)
            return "stage numbers must increase strictly within 0 to 59";
        previous = stage.stage;
        std::string problem = StageProblem(stage);
        if (!problem.empty()) return problem;
    }
    return "";
}

std::string WriteCoefficientFile(const std::string& path, const std::vector<StoredStage>& stages) {
    std::string problem = CheckStoredStages(stages);
    if (!problem.empty()) return problem;
    // 1. The words: magic, stage count and list, then per stage its constants and canonical entries.
    std::vector<unsigned char> bytes;
    // Three header words, then for each stage its number word and STAGE_BLOCK_WORDS, which are the
    // two constants plus the canonical entries.
    bytes.reserve(2 * (3 + stages.size() * (1 + STAGE_BLOCK_WORDS)));
    PutWord(bytes, COEFF_MAGIC_1);
    PutWord(bytes, COEFF_MAGIC_2);
    // The count is one more than the listed stages, which is what the engine's reader expects as
    // its listed stage count.
    PutWord(bytes, static_cast<int>(stages.size()) + 1);
    for (const StoredStage& stage : stages) PutWord(bytes, stage.stage);
    for (const StoredStage& stage : stages) {
        PutWord(bytes, stage.base_value);
        PutWord(bytes, stage.odd_bonus);
        for (int t = 0; t < PATTERN_TABLE_COUNT; t++) {
            const int32_t* table = stage.entries.data() + PatternTableOffset(t);
            for (int i = 0; i < PATTERN_TABLE_SIZES[t]; i++)
                if (SymmetricIndex(t, i) >= i) PutWord(bytes, table[i]);
        }
    }
    // 2. Compressed into a temporary file, then renamed over the target.
    std::string temporary;
    FILE* file = CreateTemporaryBeside(path, "wb", &temporary);
    if (file == nullptr) return "cannot create a temporary file beside " + path;
    // The gzip stream gets a duplicate of the descriptor, so gzclose closes only that copy and the
    // FILE stays open for FinishTemporary. "wb9" asks for the highest compression.
    gzFile packed = gzdopen(dup(fileno(file)), "wb9");
    bool written = packed != nullptr && gzwrite(packed, bytes.data(), static_cast<unsigned>(bytes.size())) ==
                                            static_cast<int>(bytes.size());
    // gzclose runs even after a short write, so the duplicate is always closed. Its result counts
    // because it flushes the compressed tail.
    written = packed != nullptr && gzclose(packed) == Z_OK && written;
    // The result of writing goes to FinishTemporary. If it returns false, the write is reported as
    // failed.
    if (!FinishTemporary(file, temporary, path, written)) return "cannot write " + path;
    return "";
}
