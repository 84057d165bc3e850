// The cut-plan coefficient table and the endgame statistics, filled from the cells that were measured
// and written out as the engine's cutplan_data.cpp. Unmeasured cells are filled by a fixed rule, so the
// file can always be regenerated from the measured cells alone:
//
// - Cut coefficients, for a shallow depth with measured cells: every stage takes the cell of its
//   measured stage, or (a, b, c, d) interpolated linearly between the nearest measured stages below and
//   above, or the nearest measured stage's cell beyond the last one on either side.
// - Cut coefficients, for a shallow depth without measured cells: at each stage, mean and sigma
//   (a + b * s, c + d * s) interpolated linearly in s between the nearest filled depths above and below
//   (the nearest one beyond the last), written as (mean, 0, sigma, 0). Depth 0 is always zero.
// - Endgame statistics: for each shallow depth, the stages between its first and last measured stage
//   are present, the unmeasured ones interpolated linearly; everything else is zero and not present.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "othello/engine/search/cut_plan.h"

struct CutCell {
    int stage;
    int shallow;
    float a, b, c, d;
};

struct EndgameCell {
    int stage;
    int shallow;
    float mean, sigma;
};

struct CutPlanTables {
    float coefficients[CUT_STAGE_COUNT][CUT_SHALLOW_DEPTHS][4];
    int16_t present[CUT_STAGE_COUNT][CUT_SHALLOW_DEPTHS];
    float mean[CUT_STAGE_COUNT][CUT_SHALLOW_DEPTHS];
    float sigma[CUT_STAGE_COUNT][CUT_SHALLOW_DEPTHS];
};

// The cells known before any measurement of our own.
std::vector<CutCell> KnownCutCells();
std::vector<EndgameCell> KnownEndgameCells();

// Fills the tables from the cells (a later cell for the same stage and depth replaces an earlier one).
// Cells outside the tables are ignored.
CutPlanTables FillCutPlanTables(const std::vector<CutCell>& cut_cells,
                                const std::vector<EndgameCell>& endgame_cells);

// Reads measured cells from a text file of lines "cut STAGE S A B C D" and "endgame STAGE S MEAN SIGMA"
// ('#' starts a comment) and appends them. Empty on success, else what is wrong (with the line number).
std::string ReadMeasuredCells(const std::string& path, std::vector<CutCell>* cut_cells,
                              std::vector<EndgameCell>* endgame_cells);

// The tables from the known cells and, when measured_path is not empty, the measured cells of that file.
// The known cells stand whatever the file says about them. Empty on success, else what is wrong.
std::string MakeCutPlanTables(const std::string& measured_path, CutPlanTables* tables);

// The C++ source of cutplan_data.cpp for the tables.
std::string CutPlanDataSource(const CutPlanTables& tables);
