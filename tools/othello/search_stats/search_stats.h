// Shallow-versus-deep search statistics: the measurements behind the cut-plan coefficients and the
// endgame statistics of cutplan_data.cpp.
//
// Positions come from tournament games (every game_step-th game of the collection, every stage of it).
// Each position is searched by the engine's own iterative deepening, one iteration per depth from 1 up
// to the measuring depth, and the value of every iteration is kept; positions of the endgame stages are
// also solved exactly. The iterations run at full width by default: selective ones (from depth 9, as in
// play) would cut with the very table being measured, and where that table does not fit the evaluation
// their values stray far from the true ones. A cut cell (stage, s) is then the mean and
// standard deviation of (value at depth s - value at depth r) over the deep depths r whose plans try s,
// an endgame cell the same of (value at depth s - exact result). Values are in discs; decided games count
// with their disc margin.
//
// The measurements are kept as one text line a position, so a long run can stop at any moment and go on
// later, and the cells can be computed again from the lines without searching.
#pragma once

#include <string>
#include <vector>

#include "othello/engine/game_db/game_db.h"

constexpr int STATS_MAX_DEPTH = 20;

struct SamplePosition {
    int game;         // the game's index in the collection (files in name order, records in file order)
    int stage;        // discs placed (placed_count)
    int side;         // colour to move; a side without a move has passed to the other
    char squares[65]; // a1 b1 ... h8: 'X' black, 'O' white, '-' empty
};

struct SampleOptions {
    int game_step = 1600; // every game_step-th game ...
    int game_offset = 0;  // ... starting at this one
    int first_stage = 0;
    int last_stage = 59;
};

// The positions of the chosen games at the chosen stages. Games whose moves do not replay legally are
// skipped, and so are finished positions.
std::vector<SamplePosition> SamplePositions(const std::vector<StoredGame>& games,
                                            const SampleOptions& options);

struct MeasureOptions {
    int depth = 12;       // deepest iteration (never beyond the empty squares)
    int full_width = 1;   // iterations from 9 on without cut plans (else selective, as in play)
    int exact_first = 37; // stages solved exactly
    int exact_last = 48;
};

struct PositionMeasurement {
    SamplePosition position;
    int depth = 0;                        // values[1 .. depth] hold results
    int values[STATS_MAX_DEPTH + 1] = {}; // 1/128 disc for the side to move; decided games 128 x margin
    int has_exact = 0;
    int exact = 0; // final disc difference with perfect play, for the side to move
    double seconds = 0.0;
};

// Tables, coefficients (fatal when the file is bad), cut plans, the transposition table of 2^hash_bits
// slots, and no time budget.
void SetUpMeasuring(const char* coeffs_path, int hash_bits);
// Searches one position from a fresh game state (the same keys every time), so a measurement does not
// depend on which positions were measured before it.
PositionMeasurement MeasurePosition(const SamplePosition& position, const MeasureOptions& options);

std::string MeasurementLine(const PositionMeasurement& measurement);
// False for a line that is not a complete measurement (such as the last line of a stopped run).
bool ParseMeasurementLine(const std::string& line, PositionMeasurement* out);

struct CellOptions {
    int cut_window = 2;     // a cut cell pools the positions of the stages this close to its own
    int endgame_window = 0; // the same for an endgame cell
    int min_samples = 20;   // fewer differences than this give no cell
    int pooled_from = 48;   // stages from here to 60 share one row
};

// The measured cells as the text that make-cutplan-data reads ("cut STAGE S A B C D" with b = d = 0,
// "endgame STAGE S MEAN SIGMA"), with a comment of sample counts on each line. Cells that the engine
// keeps as given (the cut cells in KnownCutCells, the endgame rows in KnownEndgameCells) are not written.
// deep_depths[s] lists the deep depths whose plans try s (from the engine's cut plans).
std::string MeasuredCellsText(const std::vector<PositionMeasurement>& measurements,
                              const CellOptions& options, const std::vector<std::vector<int>>& deep_depths,
                              const std::string& header);
// deep_depths as the engine's plans give them (InitCutPlans must have run).
std::vector<std::vector<int>> PlanDeepDepths();
