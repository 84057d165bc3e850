// Filling and writing the cut-plan tables. Interpolation runs in double precision and each value is
// rounded once to float; floats are written in the shortest form that reads back to the same value.
#include "tools/othello/cut_plan/cut_plan_fill.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

bool InTables(int stage, int shallow) {
    return stage >= 0 && stage < CUT_STAGE_COUNT && shallow >= 0 && shallow < CUT_SHALLOW_DEPTHS;
}

double Between(double low_value, double high_value, int low, int high, int at) {
    if (high == low) return low_value;
    return low_value + (high_value - low_value) * (at - low) / (high - low);
}

// The shortest decimal text that reads back as value, with an 'f' suffix.
std::string FloatText(float value) {
    char text[64];
    for (int precision = 1; precision <= 9; precision++) {
        std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) break;
    }
    std::string result = text;
    if (result.find_first_of(".e") == std::string::npos) result += ".0";
    return result + "f";
}

void FillCutCoefficients(const std::vector<CutCell>& cells, CutPlanTables* tables) {
    bool measured[CUT_STAGE_COUNT][CUT_SHALLOW_DEPTHS] = {};
    for (const CutCell& cell : cells) {
        if (!InTables(cell.stage, cell.shallow) || cell.shallow == 0) continue;
        float* target = tables->coefficients[cell.stage][cell.shallow];
        target[0] = cell.a;
        target[1] = cell.b;
        target[2] = cell.c;
        target[3] = cell.d;
        measured[cell.stage][cell.shallow] = true;
    }
    // Depths with measured cells: along the stages.
    bool filled[CUT_SHALLOW_DEPTHS] = {};
    for (int s = 1; s < CUT_SHALLOW_DEPTHS; s++) {
        for (int stage = 0; stage < CUT_STAGE_COUNT; stage++) {
            if (measured[stage][s]) continue;
            int low = stage, high = stage;
            while (low >= 0 && !measured[low][s]) low--;
            while (high < CUT_STAGE_COUNT && !measured[high][s]) high++;
            if (low < 0 && high >= CUT_STAGE_COUNT) break; // nothing measured at this depth
            if (low < 0) low = high;
            if (high >= CUT_STAGE_COUNT) high = low;
            for (int k = 0; k < 4; k++)
                tables->coefficients[stage][s][k] = static_cast<float>(Between(
                    tables->coefficients[low][s][k], tables->coefficients[high][s][k], low, high, stage));
            filled[s] = true;
        }
        for (int stage = 0; stage < CUT_STAGE_COUNT; stage++) filled[s] = filled[s] || measured[stage][s];
    }
    // Depths without: between the filled depths, in mean and sigma.
    for (int s = 1; s < CUT_SHALLOW_DEPTHS; s++) {
        if (filled[s]) continue;
        int low = s, high = s;
        while (low >= 1 && !filled[low]) low--;
        while (high < CUT_SHALLOW_DEPTHS && !filled[high]) high++;
        if (low < 1 && high >= CUT_SHALLOW_DEPTHS) return; // nothing measured at all
        if (low < 1) low = high;
        if (high >= CUT_SHALLOW_DEPTHS) high = low;
        for (int stage = 0; stage < CUT_STAGE_COUNT; stage++) {
            const float* lc = tables->coefficients[stage][low];
            const float* hc = tables->coefficients[stage][high];
            double mean = Between(lc[0] + static_cast<double>(lc[1]) * low,
                                  hc[0] + static_cast<double>(hc[1]) * high, low, high, s);
            double sigma = Between(lc[2] + static_cast<double>(lc[3]) * low,
                                   hc[2] + static_cast<double>(hc[3]) * high, low, high, s);
            float* target = tables->coefficients[stage][s];
            target[0] = static_cast<float>(mean);
            target[1] = 0.0f;
            target[2] = static_cast<float>(sigma);
            target[3] = 0.0f;
        }
    }
}

void FillEndgameStatistics(const std::vector<EndgameCell>& cells, CutPlanTables* tables) {
    bool measured[CUT_STAGE_COUNT][CUT_SHALLOW_DEPTHS] = {};
    for (const EndgameCell& cell : cells) {
        if (!InTables(cell.stage, cell.shallow) || cell.shallow == 0) continue;
        tables->mean[cell.stage][cell.shallow] = cell.mean;
        tables->sigma[cell.stage][cell.shallow] = cell.sigma;
        tables->present[cell.stage][cell.shallow] = 1;
        measured[cell.stage][cell.shallow] = true;
    }
    for (int s = 1; s < CUT_SHALLOW_DEPTHS; s++) {
        int low = -1;
        for (int stage = 0; stage < CUT_STAGE_COUNT; stage++) {
            if (!measured[stage][s]) continue;
            for (int between = low + 1; low >= 0 && between < stage; between++) {
                tables->mean[between][s] = static_cast<float>(
                    Between(tables->mean[low][s], tables->mean[stage][s], low, stage, between));
                tables->sigma[between][s] = static_cast<float>(
                    Between(tables->sigma[low][s], tables->sigma[stage][s], low, stage, between));
                tables->present[between][s] = 1;
            }
            low = stage;
        }
    }
}

} // namespace

std::vector<CutCell> KnownCutCells() {
    std::vector<CutCell> cells = {
        {0, 1, 1.244f, -0.374f, 1.778f, 0.023f},  {0, 8, -2.226f, 0.171f, 0.012f, 0.063f},
        {20, 1, 0.294f, -0.026f, 2.333f, 0.114f}, {20, 4, -0.044f, 0.021f, 1.124f, 0.105f},
        {40, 1, 0.069f, 0.063f, 2.653f, 0.153f},
    };
    // Stages 48 to 60 share their rows.
    for (int stage = 48; stage <= 60; stage++) {
        cells.push_back({stage, 1, 0.674f, 0.069f, 2.236f, 0.147f});
        cells.push_back({stage, 8, 0.967f, -0.112f, -0.345f, 0.255f});
    }
    return cells;
}

std::vector<EndgameCell> KnownEndgameCells() {
    struct Row {
        int stage;
        float values[8][2];
    };
    static const Row rows[] = {
        {36,
         {{1.16f, 4.84f},
          {-1.01f, 4.5f},
          {0.78f, 4.33f},
          {-1.32f, 4.1f},
          {0.52f, 3.96f},
          {-1.51f, 3.78f},
          {0.39f, 3.77f},
          {-1.62f, 3.59f}}},
        {42,
         {{1.1f, 5.14f},
          {-0.98f, 4.64f},
          {0.72f, 4.31f},
          {-1.12f, 4.19f},
          {0.5f, 3.92f},
          {-1.36f, 3.76f},
          {0.37f, 3.58f},
          {-1.32f, 3.42f}}},
        {48,
         {{0.8f, 4.99f},
          {-0.86f, 4.71f},
          {0.66f, 4.46f},
          {-0.98f, 4.18f},
          {0.79f, 4.03f},
          {-0.67f, 3.75f},
          {0.96f, 3.54f},
          {-0.4f, 3.26f}}},
    };
    std::vector<EndgameCell> cells;
    for (const Row& row : rows)
        for (int s = 1; s <= 8; s++)
            cells.push_back({row.stage, s, row.values[s - 1][0], row.values[s - 1][1]});
    return cells;
}

CutPlanTables FillCutPlanTables(const std::vector<CutCell>& cut_cells,
                                const std::vector<EndgameCell>& endgame_cells) {
    CutPlanTables tables;
    std::memset(&tables, 0, sizeof tables);
    FillCutCoefficients(cut_cells, &tables);
    FillEndgameStatistics(endgame_cells, &tables);
    return tables;
}

std::string ReadMeasuredCells(const std::string& path, std::vector<CutCell>* cut_cells,
                              std::vector<EndgameCell>* endgame_cells) {
    std::ifstream in(path);
    if (!in) return "cannot open " + path;
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
        const std::string where = path + ":" + std::to_string(number) + ": ";
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind)) continue;
        int stage = -1, shallow = -1;
        if (!(words >> stage >> shallow) || !InTables(stage, shallow) || shallow == 0)
            return where + "stage 0-60 and shallow depth 1-8 expected";
        std::string rest;
        if (kind == "cut") {
            CutCell cell{stage, shallow, 0, 0, 0, 0};
            if (!(words >> cell.a >> cell.b >> cell.c >> cell.d) || (words >> rest))
                return where + "four numbers expected after the depth";
            cut_cells->push_back(cell);
        } else if (kind == "endgame") {
            EndgameCell cell{stage, shallow, 0, 0};
            if (!(words >> cell.mean >> cell.sigma) || (words >> rest))
                return where + "two numbers expected after the depth";
            endgame_cells->push_back(cell);
        } else {
            return where + "'cut' or 'endgame' expected";
        }
    }
    return "";
}

std::string MakeCutPlanTables(const std::string& measured_path, CutPlanTables* tables) {
    std::vector<CutCell> cut_cells;
    std::vector<EndgameCell> endgame_cells;
    if (!measured_path.empty()) {
        const std::string problem = ReadMeasuredCells(measured_path, &cut_cells, &endgame_cells);
        if (!problem.empty()) return problem;
    }
    // Later cells replace earlier ones: the known cells go last.
    for (const CutCell& cell : KnownCutCells()) cut_cells.push_back(cell);
    for (const EndgameCell& cell : KnownEndgameCells()) endgame_cells.push_back(cell);
    *tables = FillCutPlanTables(cut_cells, endgame_cells);
    return "";
}

std::string CutPlanDataSource(const CutPlanTables& tables) {
    std::ostringstream out;
    out << "// Generated by make-cutplan-data (tools/othello/cut_plan); do not edit by hand. Regenerate "
           "with\n"
           "//     build/bin/make-cutplan-data data/cutplan_cells.txt > "
           "othello/engine/generated/cut_plan_data.cpp\n"
           "// (the measured cells come from measure-search-stats, tools/othello/search_stats).\n"
           "// The rule that fills unmeasured cells is described in tools/othello/cut_plan/cut_plan_fill.h.\n"
           "// clang-format off\n"
           "#include \"othello/engine/search/cut_plan.h\"\n\n";
    out << "// [stage][shallow depth] = {a, b, c, d}\n";
    out << "const float CUT_COEFFICIENTS[CUT_STAGE_COUNT][CUT_SHALLOW_DEPTHS][4] = {\n";
    for (int stage = 0; stage < CUT_STAGE_COUNT; stage++) {
        out << "    {// stage " << stage << "\n";
        for (int s = 0; s < CUT_SHALLOW_DEPTHS; s++) {
            const float* cell = tables.coefficients[stage][s];
            out << "     {" << FloatText(cell[0]) << ", " << FloatText(cell[1]) << ", " << FloatText(cell[2])
                << ", " << FloatText(cell[3]) << "},\n";
        }
        out << "    },\n";
    }
    out << "};\n\n";
    out << "const int16_t endgame_stat_present[CUT_STAGE_COUNT][CUT_SHALLOW_DEPTHS] = {\n";
    for (int stage = 0; stage < CUT_STAGE_COUNT; stage++) {
        out << "    {";
        for (int s = 0; s < CUT_SHALLOW_DEPTHS; s++) out << (s ? ", " : "") << tables.present[stage][s];
        out << "},  // stage " << stage << "\n";
    }
    out << "};\n\n";
    const char* names[2] = {"endgame_stat_mean", "endgame_stat_sigma"};
    for (int which = 0; which < 2; which++) {
        out << "const float " << names[which] << "[CUT_STAGE_COUNT][CUT_SHALLOW_DEPTHS] = {\n";
        for (int stage = 0; stage < CUT_STAGE_COUNT; stage++) {
            out << "    {";
            for (int s = 0; s < CUT_SHALLOW_DEPTHS; s++)
                out << (s ? ", " : "")
                    << FloatText(which == 0 ? tables.mean[stage][s] : tables.sigma[stage][s]);
            out << "},  // stage " << stage << "\n";
        }
        out << "};\n";
        if (which == 0) out << "\n";
    }
    return out.str();
}
