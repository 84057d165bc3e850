// The subcommands of tessarin-bench and the small world they share: hand-made entity types (so a bench needs
// no data files) and a wall-clock timer. A new bench is a function here and a line in main.cpp's table.
#pragma once

#include <chrono>

// Entity types of the benches: the fixed slots plus a ground unit, a gatherer and a building.
enum BenchType { BENCH_UNIT = 14, BENCH_GATHERER = 15, BENCH_BUILDING = 16 };

// Fills the type table by hand (once) and empties the entity store and the grids.
void SetUpBenchWorld();

using BenchClock = std::chrono::steady_clock;
inline double MicrosecondsSince(BenchClock::time_point start) {
    return std::chrono::duration<double, std::micro>(BenchClock::now() - start).count();
}

int RunPathsBench(int argc, char** argv);
// [FOLDER]: the program folder to load the type file and pictures from (default: the program's own).
int RunFrameBench(int argc, char** argv);
// Whole game frames on the demo's second mission with 200 entities (the end of the frame bench).
int RunWholeGameFrames(int frames);
