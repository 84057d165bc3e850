// Writing "coeffs2.bin", the engine's pattern coefficients: shared by the bootstrap command and the
// trainer. The writer refuses stages the engine could not use safely: values outside 16 bits, tables
// that break their own symmetry (the file cannot hold them), and sets whose largest possible position
// value comes near the scores the searches reserve for decided games.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "othello/engine/eval/coeffs.h"

// One listed stage as the file stores it, every value in 1/512 disc (four times the engine's unit).
struct StoredStage {
    int stage = 0;                // 0 .. 59
    int32_t base_value = 0;       // constant term
    int32_t odd_bonus = 0;        // added to the constant when placed_count is odd
    std::vector<int32_t> entries; // WEIGHT_BLOCK_ENTRIES values: the 11 tables in table order
};

// Largest |constant + sum of the 46 instance entries| of any position, in 1/128 disc, that a written
// stage may reach: well below the 25,000 from which scores count as decided.
constexpr int MAX_EVALUATION_BOUND = 20000;

// A stage of all-zero tables for the given stage number.
StoredStage EmptyStoredStage(int stage);
// Copies every canonical entry onto its mirrored partners (min(i, symmetry(i)) is canonical).
void MirrorCanonicalEntries(std::vector<int32_t>& entries);
// The largest |value| the engine can compute from the stage, in 1/128 disc, taking each table's
// extreme entry for every instance of the table and the larger of the even and odd constants.
int EvaluationBound(const StoredStage& stage);
// Empty when the stages can be written, else what is wrong with them.
std::string CheckStoredStages(const std::vector<StoredStage>& stages);
// Checks and writes the file; the old file is replaced only by a complete new one. Empty on success,
// else what went wrong.
std::string WriteCoefficientFile(const std::string& path, const std::vector<StoredStage>& stages);
