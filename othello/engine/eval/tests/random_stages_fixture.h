// The evaluation tests' coefficients: a file of random tables listed at stages 8, 13 and 41, so that stage
// 12 shares 13's set, 11 is blended, 40 shares 41's, 42 .. 58 blend towards 60 and stages below 8 use 8's.
// The file is made once per test executable (tests/made_once.h) and loaded before each suite.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "othello/engine/core/pattern.h"
#include "othello/engine/eval/coeffs.h"
#include "tests/made_once.h"
#include "tools/othello/coeffs/test_stages.h"

class RandomStagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        BuildLineTables();
        const std::string path = made_once::File("evaluation-coeffs-8-13-41-seed77.bin", [] {
            return test_stages::FileBytes(test_stages::RandomStages({8, 13, 41}, 77));
        });
        LoadPatternWeightsFrom(path.c_str(), nullptr);
    }
};
