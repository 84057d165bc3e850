// Test helpers shared by the engine's and the writer's tests: random symmetric stages within the
// writer's limits, and temporary files private to the running test process.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/made_once.h"
#include "tools/othello/coeffs/coeffs_writer.h"

namespace test_stages {

// Stored values (1/512 disc) drawn in [-amplitude, amplitude] for every canonical entry and mirrored;
// the default keeps any position's value inside MAX_EVALUATION_BOUND.
inline StoredStage RandomStage(int stage, std::mt19937& rng, int amplitude = 1600) {
    std::uniform_int_distribution<int> value(-amplitude, amplitude);
    std::uniform_int_distribution<int> constant(-400, 400);
    StoredStage result = EmptyStoredStage(stage);
    result.base_value = constant(rng);
    result.odd_bonus = constant(rng);
    for (int32_t& entry : result.entries) entry = value(rng);
    MirrorCanonicalEntries(result.entries);
    return result;
}

inline std::vector<StoredStage> RandomStages(const std::vector<int>& numbers, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<StoredStage> stages;
    for (int number : numbers) stages.push_back(RandomStage(number, rng));
    return stages;
}

// A file name in the temporary folder that no other test process uses.
inline std::string TemporaryPath(const std::string& name) {
    return ::testing::TempDir() + name + "." + std::to_string(getpid());
}

// Writes the stages to a temporary file and returns its path.
inline std::string WriteTemporaryFile(const std::string& name, const std::vector<StoredStage>& stages) {
    std::string path = TemporaryPath(name);
    std::string problem = WriteCoefficientFile(path, stages);
    EXPECT_EQ(problem, "");
    return path;
}

// The bytes of the coefficient file the writer makes of the stages.
inline std::vector<uint8_t> FileBytes(const std::vector<StoredStage>& stages) {
    const std::string path = WriteTemporaryFile("stages", stages);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(made_once::ReadAll(path, &bytes)) << path;
    std::remove(path.c_str());
    return bytes;
}

} // namespace test_stages
