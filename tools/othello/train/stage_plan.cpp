// The engine maps stages when it loads a file, so the plan comes from loading a file of empty stages
// with the wanted list and reading the engine's stage_map and blend neighbours back.
#include "tools/othello/train/stage_plan.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "othello/engine/eval/coeffs.h"
#include "tools/othello/coeffs/coeffs_writer.h"

// Writes one empty stage for each listed number to a temporary file whose name includes the
// process id, loads it into the engine (which replaces the loaded coefficients) and deletes it.
// The stage map and neighbours the engine built are then read back for placed counts 0 ..
// FINAL_STAGE - 1.
std::string BuildStagePlan(const std::vector<int>& listed, StagePlan* plan) {
    std::vector<StoredStage> stages;
    for (int stage : listed) stages.push_back(EmptyStoredStage(stage));
    const std::string path = "/tmp/stage-plan." + std::to_string(getpid()) + ".bin";
    const std::string problem = WriteCoefficientFile(path, stages);
    if (!problem.empty()) return problem;
    LoadPatternWeightsFrom(path.c_str(), nullptr);
    std::remove(path.c_str());
    plan->listed = listed;
    // Turns a stage number into its position in listed, or into FINAL_SET for FINAL_STAGE.
    auto set_of = [&](int stage) {
        if (stage == FINAL_STAGE) return FINAL_SET;
        for (size_t i = 0; i < listed.size(); i++)
            if (listed[i] == stage) return static_cast<int>(i);
        std::abort(); // the engine blends only listed stages
    };
    for (int placed = 0; placed < FINAL_STAGE; placed++) {
        std::vector<StageShare>& shares = plan->shares[placed];
        shares.clear();
        const int stage = pattern_weights.stage_map[placed];
        const StageWeights& weights = pattern_weights.stage_weights[stage];
        if (weights.present) {
            shares.push_back({set_of(stage), 1.0});
            continue;
        }
        // The blend of PrepareStage: weights next - stage and stage - prev.
        int a = weights.next_listed - stage, b = stage - weights.prev_listed;
        // When both neighbours are the same stage, the two shares of 0.5 point at one set, and
        // together they still add up to 1.
        if (weights.prev_listed == weights.next_listed) a = b = 1;
        shares.push_back({set_of(weights.prev_listed), static_cast<double>(a) / (a + b)});
        shares.push_back({set_of(weights.next_listed), static_cast<double>(b) / (a + b)});
    }
    // Copies the stage-60 tables that the engine computed while loading the file.
    const int16_t* final_entries =
        pattern_weights.weight_blocks[pattern_weights.stage_weights[FINAL_STAGE].block_number]->entries;
    plan->final_entries.assign(final_entries, final_entries + WEIGHT_BLOCK_ENTRIES);
    return "";
}

bool ParseStageList(const std::string& text, std::vector<int>* stages) {
    stages->clear();
    // Gives -1 when there are no digits or the value lies outside 0 .. 59; end is left just after
    // the number.
    auto number = [](const char* start, char** end) {
        long value = std::strtol(start, end, 10);
        return (*end == start || value < 0 || value > 59) ? -1 : static_cast<int>(value);
    };
    const char* p = text.c_str();
    char* end = nullptr;
    int first = number(p, &end);
    if (first < 0) return false;
    if (*end == ':') {
        int last = number(end + 1, &end);
        if (last < first || *end != ':') return false;
        // The step is parsed without the lambda, so a missing step reads as 0 and is rejected:
        // "2:58:4" gives 2, 6, ..., 58, while "2:58:" fails.
        int step = static_cast<int>(std::strtol(end + 1, &end, 10));
        if (*end != '\0' || step < 1 || step > 59) return false;
        for (int s = first; s <= last; s += step) stages->push_back(s);
        return true;
    }
    stages->push_back(first);
    while (*end == ',') {
        int next = number(end + 1, &end);
        // The list must rise strictly, so "6,2" and "2,2" fail; trailing text makes the final
        // check fail.
        if (next <= stages->back()) return false;
        stages->push_back(next);
    }
    return *end == '\0';
}
