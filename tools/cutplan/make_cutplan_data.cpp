// make-cutplan-data [MEASURED_CELLS]: prints the engine's cutplan_data.cpp, filled from the known cells
// and, when given, the measured cells of a text file (see cutplan_fill.h), which replace known ones.
#include <cstdio>

#include "cutplan_fill.h"

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: make-cutplan-data [MEASURED_CELLS] > othello/engine/cutplan_data.cpp\n");
        return 2;
    }
    std::vector<CutCell> cut_cells = KnownCutCells();
    std::vector<EndgameCell> endgame_cells = KnownEndgameCells();
    if (argc == 2) {
        std::string problem = ReadMeasuredCells(argv[1], &cut_cells, &endgame_cells);
        if (!problem.empty()) {
            std::fprintf(stderr, "make-cutplan-data: %s\n", problem.c_str());
            return 1;
        }
    }
    std::fputs(CutPlanDataSource(FillCutPlanTables(cut_cells, endgame_cells)).c_str(), stdout);
    return 0;
}
