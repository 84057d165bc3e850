// The checked-in table is what the tool writes today, and the rule that fills unmeasured cells.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/othello/cut_plan/cut_plan_fill.h"

namespace {

// A file that cannot be opened gives an empty string, which the first test reports with the path.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Compares the checked-in generated source byte for byte with the tool's output from the same
// measured-cells file, so any change to the fill rule, the known cells or the output format fails
// here until the file is regenerated.
TEST(CutPlanFillTest, CheckedInTableIsTheToolsOutput) {
    const std::string checked_in = ReadFile(CUTPLAN_DATA_SOURCE);
    ASSERT_FALSE(checked_in.empty()) << CUTPLAN_DATA_SOURCE;
    CutPlanTables tables;
    ASSERT_EQ(MakeCutPlanTables(CUTPLAN_MEASURED_CELLS, &tables), "");
    EXPECT_EQ(checked_in, CutPlanDataSource(tables))
        << "regenerate othello/engine/generated/cut_plan_data.cpp with make-cutplan-data "
           "data/cutplan_cells.txt";
}

TEST(CutPlanFillTest, KnownCellsStandOverMeasuredOnes) {
    const std::string path = ::testing::TempDir() + "measured_over_known.txt";
    // Cell (0, 1) and endgame (36, 1) are also known cells, so the known values win; (0, 2) and
    // endgame (40, 1) are not, so the measured values stand.
    std::ofstream(path) << "cut 0 1 9 9 9 9\ncut 0 2 0.5 0 2 0\nendgame 36 1 7 7\nendgame 40 1 2 3\n";
    CutPlanTables tables;
    ASSERT_EQ(MakeCutPlanTables(path, &tables), "");
    // The file is removed after the first call, so the call at the end must fail with "cannot
    // open".
    std::remove(path.c_str());
    EXPECT_EQ(tables.coefficients[0][1][0], 1.244f);
    EXPECT_EQ(tables.coefficients[0][1][3], 0.023f);
    EXPECT_EQ(tables.coefficients[0][2][0], 0.5f);
    EXPECT_EQ(tables.mean[36][1], 1.16f);
    EXPECT_EQ(tables.sigma[36][1], 4.84f);
    EXPECT_EQ(tables.mean[40][1], 2.0f);
    EXPECT_NE(MakeCutPlanTables(path, &tables), ""); // gone
}

TEST(CutPlanFillTest, UnmeasuredCellsFollowTheirNeighbours) {
    // Every expected value below can be held exactly in a float, so exact equality holds after the
    // double interpolation is rounded; stage 70 lies outside the tables.
    const CutPlanTables tables = FillCutPlanTables({{10, 2, 1.0f, 0.5f, 2.0f, 0.25f},
                                                    {20, 2, 3.0f, 0.5f, 4.0f, 0.25f},
                                                    {10, 6, -1.0f, 0.0f, 1.0f, 0.0f},
                                                    {70, 3, 9.0f, 9.0f, 9.0f, 9.0f}}, // outside: ignored
                                                   {{30, 1, 1.0f, 4.0f}, {34, 1, 3.0f, 2.0f}});
    // Along the stages: between two measured stages, and the nearest one beyond.
    EXPECT_EQ(tables.coefficients[15][2][0], 2.0f);
    // Stage 15 is halfway between stages 10 and 20 at depth 2: a = (1 + 3) / 2 = 2 and c = (2 + 4)
    // / 2 = 3. Stages 0 and 60 copy the nearest measured stage.
    EXPECT_EQ(tables.coefficients[15][2][2], 3.0f);
    EXPECT_EQ(tables.coefficients[0][2][0], 1.0f);
    EXPECT_EQ(tables.coefficients[60][2][0], 3.0f);
    // Across the depths: depth 4 lies halfway between depth 2 (mean 2.0 at stage 10) and 6 (-1.0).
    EXPECT_EQ(tables.coefficients[10][4][0], 0.5f);
    EXPECT_EQ(tables.coefficients[10][4][1], 0.0f);
    // The mean at depth 2 is 1 + 0.5 x 2 = 2 and at depth 6 is -1. The sigma at depth 2 is 2 +
    // 0.25 x 2 = 2.5 and at depth 6 is 1. Depth 4 is halfway, giving 0.5 and 1.75, and b is
    // written as 0.
    EXPECT_EQ(tables.coefficients[10][4][2], 1.75f); // sigma: 2.5 and 1.0
    // Beyond the last measured depth: the nearest one.
    EXPECT_EQ(tables.coefficients[10][8][0], -1.0f);
    // Depth 1 takes depth 2's mean at stage 10, which is 2.0 and not its a value of 1.0.
    EXPECT_EQ(tables.coefficients[10][1][0], 2.0f);
    // Depth 0 is never filled, so it keeps the zeros from FillCutPlanTables' memset.
    for (int k = 0; k < 4; k++) EXPECT_EQ(tables.coefficients[10][0][k], 0.0f);
    // Endgame statistics: present from the first to the last measured stage only.
    EXPECT_EQ(tables.present[29][1], 0);
    EXPECT_EQ(tables.present[32][1], 1);
    // Stage 32 is halfway between the measured stages 30 and 34: the mean is (1 + 3) / 2 and the
    // sigma is (4 + 2) / 2.
    EXPECT_EQ(tables.mean[32][1], 2.0f);
    EXPECT_EQ(tables.sigma[32][1], 3.0f);
    EXPECT_EQ(tables.present[35][1], 0);
    // Depth 2 has no endgame cells at all, so nothing at that depth is present.
    EXPECT_EQ(tables.present[32][2], 0);
}

TEST(CutPlanFillTest, MeasuredCellsFileIsCheckedLineByLine) {
    const std::string path = ::testing::TempDir() + "measured_cells.txt";
    struct Case {
        const char* text;
        const char* problem; // "" for accepted
    };
    // The accepted case mixes a comment line, a blank line and a trailing comment. The blank first
    // line in the fifth case shows that blank lines still count toward line numbers.
    const Case cases[] = {
        {"# comment\ncut 12 3 0.5 0.1 2 0.1\n\nendgame 40 2 -1 4.5  # trailing\n", ""},
        {"cut 61 3 0 0 0 0\n", ":1: stage 0-60"},
        {"cut 12 0 0 0 0 0\n", ":1: stage 0-60"},
        {"cut 12 3 0 0 0\n", ":1: four numbers"},
        {"\nendgame 40 2 -1 4.5 7\n", ":2: two numbers"},
        {"sigma 40 2 1\n", ":1: 'cut' or 'endgame'"},
    };
    for (const Case& c : cases) {
        // The temporary ofstream is closed at the end of this statement, so the text is on disk
        // before it is read.
        std::ofstream(path) << c.text;
        std::vector<CutCell> cut;
        std::vector<EndgameCell> endgame;
        const std::string problem = ReadMeasuredCells(path, &cut, &endgame);
        // An empty problem string marks the accepted case.
        if (*c.problem == 0) {
            EXPECT_EQ(problem, "");
            ASSERT_EQ(cut.size(), 1u);
            EXPECT_EQ(cut[0].stage, 12);
            EXPECT_EQ(cut[0].c, 2.0f);
            ASSERT_EQ(endgame.size(), 1u);
            EXPECT_EQ(endgame[0].sigma, 4.5f);
        } else {
            // Only a piece of the message is matched, after the "path:line: " prefix.
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }
    std::remove(path.c_str());
    std::vector<CutCell> cut;
    std::vector<EndgameCell> endgame;
    // The file was removed above, so this must report that it cannot be opened.
    EXPECT_NE(ReadMeasuredCells(path, &cut, &endgame), "");
}

} // namespace
