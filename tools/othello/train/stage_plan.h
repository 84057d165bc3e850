// Which coefficient sets evaluate each stage of the game, as the engine decides it: a listed stage uses
// its own set, an unlisted stage a set blended from its two listed neighbours (or the set of the stage
// next to it), and the stages after the last listed one blend towards the computed set of stage 60. The
// plan is read off the engine itself, by loading a file with the listed stages, so the trainer fits
// exactly what the engine will evaluate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int FINAL_SET = -1; // the computed set of stage 60

struct StageShare {
    int set;       // index into the listed stages, or FINAL_SET
    double weight; // the share of that set in the blend (the shares of a stage add up to 1)
};

struct StagePlan {
    std::vector<int> listed;            // stage numbers, strictly increasing within 0 .. 59
    std::vector<StageShare> shares[60]; // by placed_count
    std::vector<int16_t> final_entries; // stage 60's tables (1/128 disc), the 11 tables in order
};

// Empty on success, else what is wrong with the list. Needs BuildLineTables; replaces the engine's
// loaded coefficients.
std::string BuildStagePlan(const std::vector<int>& listed, StagePlan* plan);
// "2,6,10" or "2:58:4" (first, last, step) into stage numbers; false for anything else.
bool ParseStageList(const std::string& text, std::vector<int>* stages);
