// Both commands read whole training sets into memory (24 bytes a position; the tournament collection
// gives about 7 million) and hand the work to trainer.h and error_measure.h.
#include "tools/othello/train/train_run.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "othello/engine/core/pattern.h"
#include "tools/othello/train/command_line.h"
#include "tools/othello/train/error_measure.h"
#include "tools/othello/train/pattern_features.h"
#include "tools/othello/train/stage_plan.h"
#include "tools/othello/train/trainer.h"
#include "tools/othello/train/training_set.h"

namespace {

// Appends each file's records into one vector. The first unreadable file is reported under the
// tool's name and stops the reading.
bool ReadSets(const std::vector<std::string>& paths, std::vector<TrainingRecord>* records, FILE* err,
              const char* tool) {
    for (const std::string& path : paths) {
        const std::string problem = ReadTrainingSet(path, records);
        if (!problem.empty()) {
            std::fprintf(err, "%s: %s\n", tool, problem.c_str());
            return false;
        }
    }
    return true;
}

// The part after the last '/', or the whole path if it has none. It is used as a column name in
// the error tables.
std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// Returns 2 for a usage error, 1 when a set, the stage plan or the output file fails, and 0 after
// the fit, the file and the error table are done.
int TrainMain(int argc, char** argv, FILE* out, FILE* err) {
    FitSettings settings;
    std::vector<int> stages;
    // The default stages, 2 to 58 in steps of 4. A --stages option replaces them.
    ParseStageList("2:58:4", &stages);
    std::string compare;
    CommandOptions options;
    std::vector<std::string> positional;
    // Once any option is bad, the loop stops and the usage message is printed.
    bool usage = !SplitCommandLine(argc, argv, &options, &positional);
    for (const auto& [name, value] : options) {
        if (usage) break;
        if (name == "--stages")
            usage = !ParseStageList(value, &stages);
        else if (name == "--lambda")
            usage = !ParseNumber(value, 0, 1e9, &settings.lambda);
        else if (name == "--smooth")
            usage = !ParseNumber(value, 0, 1e9, &settings.smooth);
        else if (name == "--iterations")
            usage = !ParseInteger(value, 0, 100000, &settings.max_iterations);
        else if (name == "--clip-rounds")
            usage = !ParseInteger(value, 0, 100, &settings.clip_rounds);
        else if (name == "--clip-iterations")
            usage = !ParseInteger(value, 0, 100000, &settings.clip_iterations);
        else if (name == "--threads")
            usage = !ParseInteger(value, 1, 64, &settings.threads);
        else if (name == "--checkpoint")
            settings.checkpoint = value;
        else if (name == "--compare")
            compare = value;
        else
            usage = true;
    }
    // positional[0] is the output file, and at least one training set must follow it.
    if (usage || positional.size() < 2) {
        std::fprintf(err, "usage: train-coeffs [--stages LIST] [--lambda X] [--smooth X] [--iterations N] "
                          "[--clip-rounds N] [--clip-iterations N] [--threads N] [--checkpoint FILE] "
                          "[--compare COEFFS] OUTPUT TRAINING_SET...\n"
                          "LIST: stages as 2,6,10 or FIRST:LAST:STEP (default 2:58:4)\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // 1. Positions and the plan of the stages.
    std::vector<TrainingRecord> records;
    // Every training set is loaded before any table is built, so a bad file fails fast.
    if (!ReadSets({positional.begin() + 1, positional.end()}, &records, err, "train-coeffs")) return 1;
    // The line tables and the feature tables must exist before BuildFitData computes features.
    BuildLineTables();
    InitPositionFeatures();
    StagePlan plan;
    const std::string problem = BuildStagePlan(stages, &plan);
    if (!problem.empty()) {
        std::fprintf(err, "train-coeffs: %s\n", problem.c_str());
        return 1;
    }
    FitData data;
    // Only records of the training games go into the fit. The held-out games are measured in step
    // 3.
    BuildFitData(records, RecordGames::TRAINING, plan, &data);
    std::fprintf(err, "%zu training positions, %zu sets, %.1f s\n", data.count, plan.listed.size(),
                 seconds());
    // 2. The fit, and the file.
    const FitResult fit = FitCoefficients(data, plan, settings, err);
    const double fit_seconds = seconds();
    std::vector<int> clipped;
    // `clipped` gets one count for each stored set, printed beside its bound below.
    const std::vector<StoredStage> stored = ToStoredStages(fit, plan, &clipped);
    // The file is written before the summary, so a write failure exits with status 1 and prints
    // nothing to `out`.
    const std::string written = WriteCoefficientFile(positional[0], stored);
    if (!written.empty()) {
        std::fprintf(err, "train-coeffs: %s\n", written.c_str());
        return 1;
    }
    std::fprintf(out, "fit: %d iterations, relative residual %.2e%s, %.1f s in all\n", fit.iterations,
                 fit.residual, fit.converged ? "" : " (not converged)", fit_seconds);
    for (size_t s = 0; s < stored.size(); s++)
        std::fprintf(out, "stage %2d: values within +-%d (1/128 disc), %d entries clipped\n", stored[s].stage,
                     EvaluationBound(stored[s]), clipped[s]);
    std::fprintf(out, "wrote %s\n", positional[0].c_str());
    // 3. The error on the held-out games: of the fit itself (before rounding and the bound), and of
    //    the file through the engine.
    FitData validation;
    BuildFitData(records, RecordGames::VALIDATION, plan, &validation);
    std::vector<StageError> fitted(FINAL_STAGE);
    for (size_t i = 0; i < validation.count; i++) {
        // The error uses the raw fitted values, before rounding to 1/128 and before the clipping
        // to the writer's bound.
        const double error = PredictSample(validation, i, plan, fit.values) - validation.label[i];
        // Errors are accumulated per placed count, the index the table prints by.
        StageError& e = fitted[validation.placed[i]];
        e.count++;
        e.absolute += std::fabs(error);
        e.squared += error * error;
    }
    std::vector<std::string> names = {"fit", BaseName(positional[0])};
    std::vector<std::vector<StageError>> errors = {
        fitted, MeasureErrors(records, positional[0], RecordGames::VALIDATION)};
    if (!compare.empty()) {
        names.push_back(BaseName(compare));
        // An optional comparison file is measured on the same held-out games.
        errors.push_back(MeasureErrors(records, compare, RecordGames::VALIDATION));
    }
    std::fprintf(out, "mean absolute error on the held-out games (discs):\n");
    PrintErrorTable(out, names, errors);
    return 0;
}

// argv[1] is the training set, and each later argument is a coefficient file measured on its
// held-out games. Returns 2 on usage and 1 on a bad set.
int CoeffsErrorMain(int argc, char** argv, FILE* out, FILE* err) {
    if (argc < 3) {
        std::fprintf(err, "usage: coeffs-error TRAINING_SET COEFFS...\n");
        return 2;
    }
    std::vector<TrainingRecord> records;
    if (!ReadSets({argv[1]}, &records, err, "coeffs-error")) return 1;
    BuildLineTables();
    std::vector<std::string> names;
    std::vector<std::vector<StageError>> errors;
    for (int i = 2; i < argc; i++) {
        names.push_back(BaseName(argv[i]));
        errors.push_back(MeasureErrors(records, argv[i], RecordGames::VALIDATION));
    }
    std::fprintf(out, "mean absolute error on the held-out games (discs):\n");
    PrintErrorTable(out, names, errors);
    return 0;
}
