// The subcommands of tessarin-bench and the small world they share: hand-made entity types (so a bench needs
// no data files) and a wall-clock timer. A new bench is a function here and a line in main.cpp's table.
#pragma once

#include <chrono>
#include <string>
#include <vector>

// Entity types of the benches: the fixed slots plus a ground unit, a gatherer and a building.
enum BenchType { BENCH_UNIT = 14, BENCH_GATHERER = 15, BENCH_BUILDING = 16 };

// Fills the type table by hand (once) and empties the entity store and the grids.
void SetUpBenchWorld();

using BenchClock = std::chrono::steady_clock;
inline double MicrosecondsSince(BenchClock::time_point start) {
    return std::chrono::duration<double, std::micro>(BenchClock::now() - start).count();
}

int RunPathsBench(int argc, char** argv);
// [--entities N[,N...]] [--frames M] [FOLDER]: FOLDER is the staged data folder to load the type file,
// pictures and missions from (default: the build's build/tessarin-data).
int RunFrameBench(int argc, char** argv);
// [--entities N] [--waves W] [FOLDER]
int RunWaveBench(int argc, char** argv);
// [RUNS]
int RunLoadBench(int argc, char** argv);
// [--reloads N] [FOLDER]
int RunReloadBench(int argc, char** argv);
// [FOLDER]
int RunOrdersBench(int argc, char** argv);

// The staged data folder: FOLDER, else build/tessarin-data beside the program's folder. The program folder
// ships the data packed in libraries; the staging folder holds the same files loose.
std::string StagedFolder(const char* given);

// Whole game frames on the demo's second mission filled to each size (the end of the frame bench), and the
// frames in which the enemy sends a wave.
int RunWholeGameFrames(const std::vector<int>& sizes, int frames, const std::string& staged);
int RunWaveFrames(int size, int waves, const std::string& staged);

// The demo's missions as the benches play them (demo_mission.cpp): a temporary program folder over the
// staged data, the game as start-up leaves it, and a mission filled to `entities` with both sides' armies.
bool OpenDemoData(const std::string& staged);
void CloseDemoData();
bool PrepareDemoGame();
bool StartDemoMission(const char* folder, int entities);
int EntityCount();
