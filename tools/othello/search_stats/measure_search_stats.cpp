// measure-search-stats: measures the shallow-versus-deep search differences over positions of the
// tournament games and writes the measured cells that make-cutplan-data turns into cutplan_data.cpp.
//
//     measure-search-stats --wthor DIR --run RUN_DIR --cells OUT [options]
//
// Running the same command again goes on where it stopped and then writes the cells from every line;
// --no-measure only writes the cells from what is there (see measure_run.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/othello/search_stats/measure_run.h"

namespace {

// Printed on stderr whenever ParseArguments fails. main then returns 2, which a caller can tell
// apart from the 1 that RunMeasurement returns for a failed run.
void Usage() {
    std::fprintf(stderr, "usage: measure-search-stats --wthor DIR --run RUN_DIR --cells OUT\n"
                         "         [--every N] [--offset K] [--stages A-B] [--depth D] [--exact A-B]\n"
                         "         [--selective] [--coeffs PATH] [--jobs N] [--hash-bits B]\n"
                         "         [--window W] [--endgame-window W] [--min-samples N] [--no-measure]\n");
}

// Parses in base 10 and fails when nothing was parsed, when any character follows the number, or
// when the value lies outside [low, high]. On failure *out is left untouched, so the setting keeps
// its default. Example: "12x" stops at 'x' and fails; "7" with range 1..64 stores 7.
bool ParseInt(const char* text, int low, int high, int* out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || value < low || value > high) return false;
    *out = static_cast<int>(value);
    return true;
}

// Splits at the first dash, so "37-48" gives 37 and 48. The second bound's lower limit is the
// first value, so "48-37" fails. A leading dash, as in "-3-5", leaves an empty first part, which
// ParseInt rejects.
bool ParseRange(const char* text, int low, int high, int* first, int* last) {
    const char* dash = std::strchr(text, '-');
    if (dash == nullptr) return false;
    const std::string a(text, dash);
    return ParseInt(a.c_str(), low, high, first) && ParseInt(dash + 1, *first, high, last);
}

// The two flags that take no value are handled first. Every other option consumes the following
// argument, even an unknown option, which then fails at the check below.
bool ParseArguments(int argc, char** argv, RunSettings* s) {
    for (int i = 1; i < argc; i++) {
        const std::string option = argv[i];
        if (option == "--no-measure" || option == "--selective") {
            if (option == "--no-measure") s->measure_positions = false;
            if (option == "--selective") s->measure.full_width = 0;
            continue;
        }
        // An option in last place with no value after it fails here without a message, before argv
        // is read past its end; main then prints the usage.
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        bool ok = true;
        if (option == "--wthor")
            s->wthor = value;
        else if (option == "--run")
            s->run = value;
        else if (option == "--cells")
            s->cells = value;
        else if (option == "--coeffs")
            s->coeffs = value;
        else if (option == "--every")
            ok = ParseInt(value, 1, 1000000, &s->sample.game_step);
        else if (option == "--offset")
            ok = ParseInt(value, 0, 1000000, &s->sample.game_offset);
        else if (option == "--stages")
            ok = ParseRange(value, 0, 59, &s->sample.first_stage, &s->sample.last_stage);
        else if (option == "--depth")
            ok = ParseInt(value, 1, STATS_MAX_DEPTH, &s->measure.depth);
        else if (option == "--exact")
            ok = ParseRange(value, 0, 59, &s->measure.exact_first, &s->measure.exact_last);
        else if (option == "--jobs")
            ok = ParseInt(value, 1, 64, &s->jobs);
        else if (option == "--hash-bits")
            ok = ParseInt(value, 10, 26, &s->hash_bits);
        else if (option == "--window")
            ok = ParseInt(value, 0, 60, &s->cell.cut_window);
        else if (option == "--endgame-window")
            ok = ParseInt(value, 0, 60, &s->cell.endgame_window);
        else if (option == "--min-samples")
            ok = ParseInt(value, 2, 1000000, &s->cell.min_samples);
        else
            ok = false;
        // Names the option and its value, then fails so that main also prints the usage; unknown
        // options end up here as well.
        if (!ok) {
            std::fprintf(stderr, "measure-search-stats: bad option %s %s\n", option.c_str(), value);
            return false;
        }
    }
    // Only these three paths are required. Numeric settings that were not given keep the defaults
    // of RunSettings and of its option structs.
    return !s->wthor.empty() && !s->run.empty() && !s->cells.empty();
}

} // namespace

int main(int argc, char** argv) {
    RunSettings settings;
    if (!ParseArguments(argc, argv, &settings)) {
        Usage();
        return 2;
    }
    return RunMeasurement(settings);
}
