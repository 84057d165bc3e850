// A measuring run: the run folder with its settings and measurement lines, the worker processes that
// measure what is missing, and the cells written from the lines of the positions wanted. The run folder
// keeps one line a measured position (worker-K.txt, one file per process) and the settings that searched
// them; running again goes on where a stopped run ended, and a run that wants more positions (a smaller
// --every) measures only those not there yet.
#pragma once

#include <string>

#include "tools/othello/search_stats/search_stats.h"

struct RunSettings {
    std::string wthor; // the collection folder
    std::string run;   // the run folder
    std::string cells; // the measured-cells file written at the end
    std::string coeffs = "data/coeffs2.bin";
    SampleOptions sample;
    MeasureOptions measure;
    CellOptions cell;
    int jobs = 1;
    int hash_bits = 21;
    bool measure_positions = true; // false: only write the cells from the lines there are
};

// Measures what the run folder lacks and writes the cells. 0 on success; otherwise 1 with what went
// wrong on stderr (a run folder made with other settings, a failed worker, a file that cannot be
// written).
int RunMeasurement(const RunSettings& settings);
