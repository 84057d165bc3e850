// make-cutplan-data [MEASURED_CELLS]: prints the engine's cutplan_data.cpp, filled from the known cells
// and, when given, the measured cells of a text file (see cutplan_fill.h); the known cells stand.
#include <cstdio>

#include "tools/othello/cut_plan/cut_plan_fill.h"

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(
            stderr,
            "usage: make-cutplan-data [MEASURED_CELLS] > othello/engine/generated/cut_plan_data.cpp\n");
        return 2;
    }
    CutPlanTables tables;
    const std::string problem = MakeCutPlanTables(argc == 2 ? argv[1] : "", &tables);
    if (!problem.empty()) {
        std::fprintf(stderr, "make-cutplan-data: %s\n", problem.c_str());
        return 1;
    }
    std::fputs(CutPlanDataSource(tables).c_str(), stdout);
    return 0;
}
