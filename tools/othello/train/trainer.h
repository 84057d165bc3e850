// Fitting the pattern coefficients: regularised least squares over sparse features. Every training
// position is predicted the way the engine will evaluate it (stage_plan.h): the sets that serve its
// stage, each weighted by its share, summed over its 46 instances plus the two constants. The fit
// minimises
//     sum over positions (prediction - label)^2 + lambda |tables|^2 + smooth sum |set - next set|^2
// (the last term ties neighbouring listed stages together) with the conjugate gradient method on the
// normal equations, preconditioned by their diagonal, several threads sharing the positions. Values are
// in discs until the sets are turned into the file's units.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/othello/coeffs/coeffs_writer.h"
#include "tools/othello/train/stage_plan.h"
#include "tools/othello/train/training_set.h"

struct FitSettings {
    double lambda = 2.0;  // ridge weight on every table entry
    double smooth = 60.0; // weight tying each set to the next listed one
    int max_iterations = 300;
    double tolerance = 1e-5; // stop when |residual| / |right-hand side| falls below this
    int threads = 4;
    std::string checkpoint;    // file for resuming an interrupted fit ("" for none)
    int checkpoint_every = 25; // iterations
    int clip_rounds = 3;       // rounds of holding entries at the writer's bound and refitting the others
    int clip_iterations = 40;  // iterations of each such refit
};

// The positions of a fit: features, label and stage, the computed stage 60's part taken off the label.
struct FitData {
    size_t count = 0;
    std::vector<uint16_t> features; // count x PATTERN_INSTANCE_COUNT canonical indices
    std::vector<float> label;       // discs, for the side to move
    std::vector<float> target;      // label less the part of stage 60's set
    std::vector<uint8_t> placed;    // placed_count
};

// The records of the games given (the training games or the held-out ones). Needs
// InitPositionFeatures.
void BuildFitData(const std::vector<TrainingRecord>& records, RecordGames games, const StagePlan& plan,
                  FitData* data);

// Variables of one set: the table entries in block order, then the constant and the odd bonus.
constexpr int SET_VARIABLES = WEIGHT_BLOCK_ENTRIES + 2;
constexpr int BASE_VARIABLE = WEIGHT_BLOCK_ENTRIES;
constexpr int ODD_VARIABLE = WEIGHT_BLOCK_ENTRIES + 1;

struct FitResult {
    std::vector<double> values;    // sets x SET_VARIABLES, discs
    std::vector<double> frequency; // how often each variable occurs (shares squared), for the clipping
    int iterations = 0;
    double residual = 0; // relative, at the end
    bool converged = false;
};

// Fits the sets of plan.listed; progress lines on err. Resumes from settings.checkpoint when it holds
// a fit of the same data and settings. After the free fit, rounds of clipping bring every set within
// the writer's bound: the entries a table must give up are held at its level and the others refitted.
FitResult FitCoefficients(const FitData& data, const StagePlan& plan, const FitSettings& settings, FILE* err);

// The prediction (discs) of sample i under values.
double PredictSample(const FitData& data, size_t i, const StagePlan& plan, const std::vector<double>& values);

// The fitted sets in the file's units (1/512 disc, whole multiples of 4 so the engine reads them
// exactly), mirrored, each brought within the writer's bound by clipping its tables' extreme entries
// (each table to a level; the tables whose clipping touches the fewest positions give up most).
// clipped, when given, receives per set the number of entries clipped.
std::vector<StoredStage> ToStoredStages(const FitResult& fit, const StagePlan& plan,
                                        std::vector<int>* clipped = nullptr);
