// Cut plans: which depths get plans, the scaled mean and sigma of known cells, the endgame's shallow
// depths, and the guards of the two builders.
#include <gtest/gtest.h>

#include <vector>

#include "othello/engine/search/cut_plan.h"

namespace {

class CutPlanTest : public ::testing::Test {
protected:
    void SetUp() override { InitCutPlans(); }
};

TEST_F(CutPlanTest, DeepDepthsGetTheirShallowSearches) {
    const std::vector<std::vector<int>> expected = {{},     {},     {},     {1},    {2},    {1},    {2},
                                                    {3},    {4},    {3},    {4, 6}, {3, 5}, {4, 6}, {5, 7},
                                                    {6, 8}, {5, 7}, {6, 8}, {5, 7}, {6, 8}};
    for (int r = 0; r < CUT_PLAN_COUNT; r++) {
        const CutPlan& plan = cut_plans[r];
        EXPECT_EQ(std::vector<int>(plan.shallow_depth, plan.shallow_depth + plan.tries), expected[r]) << r;
    }
}

TEST_F(CutPlanTest, MeanAndSigmaScaleTheKnownCells) {
    struct Case {
        int deep, try_index, stage, mean, sigma;
    };
    const Case cases[] = {
        {3, 0, 0, 111, 230}, // stage 0, shallow depth 1
        {8, 0, 20, 5, 197},  // stage 20, shallow depth 4
        {14, 1, 48, 9, 216}, // stages 48 to 60, shallow depth 8
        {14, 1, 60, 9, 216},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cut_plans[c.deep].mean[c.try_index][c.stage], c.mean) << c.deep << " " << c.stage;
        EXPECT_EQ(cut_plans[c.deep].sigma[c.try_index][c.stage], c.sigma) << c.deep << " " << c.stage;
    }
    // The multiplier is the shallow depth: plans 8 and 10 share the rows of depth 4.
    for (int stage = 0; stage < CUT_STAGE_COUNT; stage++) {
        EXPECT_EQ(cut_plans[8].mean[0][stage], cut_plans[10].mean[0][stage]);
        EXPECT_EQ(cut_plans[8].sigma[0][stage], cut_plans[10].sigma[0][stage]);
    }
}

TEST_F(CutPlanTest, CoefficientTableKeepsItsKnownShape) {
    for (int stage = 0; stage < CUT_STAGE_COUNT; stage++)
        for (int k = 0; k < 4; k++) EXPECT_EQ(CUT_COEFFICIENTS[stage][0][k], 0.0f);
    for (int stage = 49; stage <= 60; stage++)
        for (int s = 0; s < CUT_SHALLOW_DEPTHS; s++)
            for (int k = 0; k < 4; k++) EXPECT_EQ(CUT_COEFFICIENTS[stage][s][k], CUT_COEFFICIENTS[48][s][k]);
    const float cell_40_1[4] = {0.069f, 0.063f, 2.653f, 0.153f};
    for (int k = 0; k < 4; k++) EXPECT_EQ(CUT_COEFFICIENTS[40][1][k], cell_40_1[k]);
    // Endgame statistics: stages 36 to 48, depths 1 to 8.
    for (int stage = 0; stage < CUT_STAGE_COUNT; stage++)
        for (int s = 0; s < CUT_SHALLOW_DEPTHS; s++)
            EXPECT_EQ(endgame_stat_present[stage][s] != 0, stage >= 36 && stage <= 48 && s >= 1)
                << stage << " " << s;
    EXPECT_EQ(endgame_stat_mean[42][4], -1.12f);
    EXPECT_EQ(endgame_stat_sigma[36][8], 3.59f);
}

TEST_F(CutPlanTest, EndgameStagesGetOneShallowDepthEach) {
    for (int stage = 0; stage < CUT_STAGE_COUNT; stage++)
        EXPECT_EQ(endgame_cut_count[stage], stage >= 38 && stage <= 47 ? 1 : 0) << stage;
    EXPECT_EQ(endgame_cut_depths[47][0], 1); // 13 empties
    EXPECT_EQ(endgame_cut_depths[38][0], 4); // 22 empties
}

TEST_F(CutPlanTest, BuildersRefuseWhatTheTablesCannotHold) {
    // Shallow depths beyond the statistics' columns, stages outside the game, full lists.
    for (int shallow : {9, 14, -1}) {
        EXPECT_EQ(AddEndgameCutDepth(20, shallow), 40);
        EXPECT_EQ(endgame_cut_count[40], 1) << shallow;
    }
    EXPECT_EQ(AddEndgameCutDepth(61, 1), -1);
    EXPECT_EQ(AddEndgameCutDepth(-1, 1), 61);
    EXPECT_EQ(AddEndgameCutDepth(30, 1), 30); // stage 30 has no statistics
    EXPECT_EQ(endgame_cut_count[30], 0);
    for (int k = 0; k < 6; k++) AddEndgameCutDepth(20, 2);
    EXPECT_EQ(endgame_cut_count[40], ENDGAME_CUT_DEPTHS);
    AddCutTry(10, 5); // already two tries
    EXPECT_EQ(cut_plans[10].tries, 2);
    EXPECT_EQ(cut_plans[10].shallow_depth[1], 6);
    AddCutTry(19, 1);
    AddCutTry(2, 9);
    EXPECT_EQ(cut_plans[2].tries, 0);
    AddCutTry(2, 3);
    EXPECT_EQ(cut_plans[2].tries, 1);
}

} // namespace
