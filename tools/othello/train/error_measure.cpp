// The positions are loaded straight into the engine's board (cells, placed_count and disc counts are
// all EvaluatePosition reads).
#include "tools/othello/train/error_measure.h"

#include <cmath>
#include <cstdio>

#include "othello/engine/core/board.h"
#include "othello/engine/eval/coeffs.h"
#include "othello/engine/eval/eval.h"
#include "tools/othello/train/board_bits.h"

// This overwrites the engine's global board, and the disc counts go in at index placed_count, the
// slot for the current position. EvaluatePosition's value divided by 128 is in discs, the unit of
// record.score.
double EvaluateRecord(const TrainingRecord& record) {
    BitsToCells(record.black, record.white, pos.board);
    pos.placed_count = RecordPlacedCount(record);
    pos.black_discs[pos.placed_count] = __builtin_popcountll(record.black);
    pos.white_discs[pos.placed_count] = __builtin_popcountll(record.white);
    return EvaluatePosition(record.side) / 128.0;
}

std::vector<StageError> MeasureErrors(const std::vector<TrainingRecord>& records,
                                      const std::string& coeff_path, RecordGames games) {
    // The file replaces the engine's loaded weights, so several files are measured by successive
    // calls, each loading before its own evaluations.
    LoadPatternWeightsFrom(coeff_path.c_str(), nullptr);
    std::vector<StageError> errors(FINAL_STAGE);
    for (const TrainingRecord& record : records) {
        if (!TakesGame(games, record.game)) continue;
        const int placed = RecordPlacedCount(record);
        if (placed >= FINAL_STAGE) continue;
        // The error is the signed evaluation minus the label: an evaluation of 3.5 against a label
        // of -2 adds 5.5 to absolute and 30.25 to squared.
        const double error = EvaluateRecord(record) - record.score;
        errors[placed].count++;
        errors[placed].absolute += std::fabs(error);
        errors[placed].squared += error * error;
    }
    return errors;
}

void PrintErrorTable(FILE* out, const std::vector<std::string>& names,
                     const std::vector<std::vector<StageError>>& errors) {
    std::fprintf(out, "stage  positions");
    for (const std::string& name : names) std::fprintf(out, "  %s", name.c_str());
    std::fprintf(out, "\n");
    std::vector<StageError> totals(names.size());
    for (int stage = 0; stage < FINAL_STAGE; stage++) {
        // Whether a row is printed, and its positions column, follow the first file's count. With
        // no files, only the header and an "all 0" line appear.
        const long long count = errors.empty() ? 0 : errors[0][stage].count;
        if (count == 0) continue;
        std::fprintf(out, "%5d  %9lld", stage, count);
        for (size_t f = 0; f < names.size(); f++) {
            const StageError& e = errors[f][stage];
            // Each mean is padded to the width of its file's name, so it sits under its heading.
            std::fprintf(out, "  %*.2f", static_cast<int>(names[f].size()), e.absolute / e.count);
            totals[f].count += e.count;
            totals[f].absolute += e.absolute;
            totals[f].squared += e.squared;
        }
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "  all  %9lld", totals.empty() ? 0 : totals[0].count);
    // The total mean weights every position equally rather than every stage; a file with no
    // positions shows 0.00.
    for (size_t f = 0; f < names.size(); f++)
        std::fprintf(out, "  %*.2f", static_cast<int>(names[f].size()),
                     totals[f].count ? totals[f].absolute / totals[f].count : 0.0);
    std::fprintf(out, "\n");
}
