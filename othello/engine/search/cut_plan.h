// Cut plans: which shallow searches may stand in for a deep one in the selective midgame search. For a
// node with r plies to go a plan lists one or two shallow depths s and, for every stage of the game, the
// expected offset of the shallow result from the deep one (mean) and its spread (sigma), in 1/128 disc.
// The plans are built once from a constant table of regression coefficients; the same module holds the
// endgame statistics that the endgame's selective search reads. The two constant tables live apart, in
// generated/cut_plan_data.cpp, which a tool regenerates (tools/othello/cut_plan).
#pragma once

#include <cstdint>

constexpr int CUT_PLAN_COUNT = 19;    // remaining depths 0 .. 18
constexpr int CUT_MAX_TRIES = 2;      // shallow searches per plan
constexpr int CUT_STAGE_COUNT = 61;   // placed_count 0 .. 60
constexpr int CUT_SHALLOW_DEPTHS = 9; // shallow depths 0 .. 8 of the coefficient tables
constexpr int ENDGAME_CUT_DEPTHS = 4; // shallow depths listed per endgame stage

struct CutPlan {
    int32_t tries;                                 // 0 .. 2
    int32_t shallow_depth[CUT_MAX_TRIES];          // in the order they are tried
    int32_t mean[CUT_MAX_TRIES][CUT_STAGE_COUNT];  // subtracted from a shallow result, 1/128 disc
    int32_t sigma[CUT_MAX_TRIES][CUT_STAGE_COUNT]; // spread of the prediction, 1/128 disc
};

// The plans and the endgame's shallow depths are built once by InitCutPlans at the engine set-up and
// read-only after.
extern CutPlan cut_plans[CUT_PLAN_COUNT];

// [stage][shallow depth] = {a, b, c, d}: mean = a + b * s and sigma = c + d * s discs.
extern const float CUT_COEFFICIENTS[CUT_STAGE_COUNT][CUT_SHALLOW_DEPTHS][4];
// Shallow midgame search against the endgame result, in discs; present is nonzero where measured.
extern const int16_t endgame_stat_present[CUT_STAGE_COUNT][CUT_SHALLOW_DEPTHS];
extern const float endgame_stat_mean[CUT_STAGE_COUNT][CUT_SHALLOW_DEPTHS];
extern const float endgame_stat_sigma[CUT_STAGE_COUNT][CUT_SHALLOW_DEPTHS];

extern int endgame_cut_depths[CUT_STAGE_COUNT][ENDGAME_CUT_DEPTHS];
extern int endgame_cut_count[CUT_STAGE_COUNT];

// Builds every plan and the endgame's shallow-depth lists; called once at engine set-up.
void InitCutPlans();
// Appends a try with the given shallow depth to the plan of a deep depth and fills its mean and sigma for
// all stages. A deep depth outside 0 .. 18, a full plan or a shallow depth outside 0 .. 8 adds nothing.
void AddCutTry(int deep, int shallow);
// Lists shallow for the stage of that many empties when the statistics cover it; returns the stage
// (60 - empties). Empties outside 0 .. 60 or a full list add nothing.
int AddEndgameCutDepth(int empties, int shallow);
