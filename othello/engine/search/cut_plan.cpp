// Cut plans built from the coefficient table. The arithmetic is pinned to single precision for the
// coefficients and double precision for the scaling, so the plans come out the same on every build.
#include "othello/engine/search/cut_plan.h"

#include <cmath>

CutPlan cut_plans[CUT_PLAN_COUNT];
int endgame_cut_depths[CUT_STAGE_COUNT][ENDGAME_CUT_DEPTHS];
int endgame_cut_count[CUT_STAGE_COUNT];

namespace {

// floor(128 * (first + second * s)) with the sum in single precision.
int32_t ScaledLine(float first, float second, int s) {
    const float product = second * static_cast<float>(s);
    const float sum = first + product;
    return static_cast<int32_t>(std::floor(128.0 * static_cast<double>(sum)));
}

struct PlanRow {
    int deep;
    int first;
    int second; // 0: none
};

constexpr PlanRow PLAN_ROWS[] = {{3, 1, 0},  {4, 2, 0},  {5, 1, 0},  {6, 2, 0},  {7, 3, 0},  {8, 4, 0},
                                 {9, 3, 0},  {10, 4, 6}, {11, 3, 5}, {12, 4, 6}, {13, 5, 7}, {14, 6, 8},
                                 {15, 5, 7}, {16, 6, 8}, {17, 5, 7}, {18, 6, 8}};

struct EndgameRow {
    int empties;
    int shallow;
};

constexpr EndgameRow ENDGAME_ROWS[] = {{13, 1}, {14, 1}, {15, 2}, {16, 2}, {17, 2},
                                       {18, 2}, {19, 3}, {20, 3}, {21, 3}, {22, 4}};

} // namespace

void InitCutPlans() {
    // Empty plans and lists.
    for (CutPlan& plan : cut_plans) plan.tries = 0;
    for (int& count : endgame_cut_count) count = 0;
    // The midgame plans; depths 0 to 2 get none.
    for (const PlanRow& row : PLAN_ROWS) {
        AddCutTry(row.deep, row.first);
        if (row.second != 0) AddCutTry(row.deep, row.second);
    }
    // The endgame's shallow depths for 13 to 22 empties.
    for (const EndgameRow& row : ENDGAME_ROWS) AddEndgameCutDepth(row.empties, row.shallow);
}

void AddCutTry(int deep, int shallow) {
    if (deep < 0 || deep >= CUT_PLAN_COUNT || shallow < 0 || shallow >= CUT_SHALLOW_DEPTHS) return;
    CutPlan& plan = cut_plans[deep];
    const int k = plan.tries;
    if (k < 0 || k >= CUT_MAX_TRIES) return;
    plan.shallow_depth[k] = shallow;
    for (int stage = 0; stage < CUT_STAGE_COUNT; stage++) {
        const float* cell = CUT_COEFFICIENTS[stage][shallow];
        // The mean and the spread by stage. The multiplier is the shallow depth that also picks the cell.
        plan.mean[k][stage] = ScaledLine(cell[0], cell[1], shallow);
        plan.sigma[k][stage] = ScaledLine(cell[2], cell[3], shallow);
    }
    // One try more.
    plan.tries = k + 1;
}

int AddEndgameCutDepth(int empties, int shallow) {
    const int stage = 60 - empties;
    if (stage < 0 || stage >= CUT_STAGE_COUNT) return stage;
    // The statistics cover shallow depths 0 .. 8 only.
    if (shallow < 0 || shallow >= CUT_SHALLOW_DEPTHS || endgame_stat_present[stage][shallow] == 0)
        return stage;
    int& count = endgame_cut_count[stage];
    if (count >= ENDGAME_CUT_DEPTHS) return stage;
    endgame_cut_depths[stage][count++] = shallow;
    return stage;
}
