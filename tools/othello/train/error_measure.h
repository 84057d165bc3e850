// The error of a coefficient file on labelled positions, measured through the engine itself: the file
// is loaded as the engine loads it and every position evaluated with EvaluatePosition for its side to
// move, so blended stages, the stage map and the rounding of the stored values all count.
#pragma once

#include <string>
#include <vector>

#include "tools/othello/train/training_set.h"

struct StageError {
    long long count = 0;
    double absolute = 0; // sum of |evaluation - label|, discs
    double squared = 0;
};

// Per placed_count 0 .. 59, over the records of the games given (the validation games, or all). Needs
// BuildLineTables; replaces the engine's loaded coefficients, and the engine's board.
std::vector<StageError> MeasureErrors(const std::vector<TrainingRecord>& records,
                                      const std::string& coeff_path, RecordGames games);
// The engine's evaluation (discs) of a record's position for its side to move under the loaded file.
double EvaluateRecord(const TrainingRecord& record);
// Writes a table: one line per stage with the positions and each file's mean absolute error, then the
// totals.
void PrintErrorTable(FILE* out, const std::vector<std::string>& names,
                     const std::vector<std::vector<StageError>>& errors);
