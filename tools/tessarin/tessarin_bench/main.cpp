// tessarin-bench SUBCOMMAND: runs one bench and prints its figures, one per line.
#include <cstdio>
#include <cstring>

#include "tools/tessarin/tessarin_bench/benches.h"

namespace {

// One subcommand: its name is matched exactly against the first argument, what is its line in the
// usage text, and run gets only the arguments after the subcommand.
struct Bench {
    const char* name;
    const char* what;
    int (*run)(int argc, char** argv);
};

const Bench benches[] = {
    {"paths", "path planning on a 1024x1024 maze: 50 orders at once, boxed-in units, full maps",
     RunPathsBench},
    {"frame",
     "one frame's entity work with drawing on a loaded world: 50, 200 and 500 mixed entities; whole game "
     "frames on demo mission 2 filled to each --entities size (200, 1000, 1900)",
     RunFrameBench},
    {"wave", "the frame in which the enemy sends a wave, demo mission 2 filled to --entities (1000)",
     RunWaveBench},
    {"load", "start-up to the title's first tick and each demo mission's load, in fresh processes",
     RunLoadBench},
    {"reload", "resident memory over 100 loads of one save in one process (demo mission 2 after a battle)",
     RunReloadBench},
    {"orders",
     "orders on the demo's missions, one line a scene: how long members waited, how many ended on their own "
     "spots, the unit-frames on rock or in buildings, the longest overlap, what harvesters brought in",
     RunOrdersBench},
};

// Prints to stderr and returns 2, which keeps a usage error apart from the 1 that the benches
// return when they fail.
int Usage() {
    std::fprintf(stderr, "usage: tessarin-bench SUBCOMMAND\n");
    // %-6s pads each name to six columns so that the descriptions line up.
    for (const Bench& b : benches) std::fprintf(stderr, "  %-6s %s\n", b.name, b.what);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    for (const Bench& b : benches)
        if (std::strcmp(argv[1], b.name) == 0) return b.run(argc - 2, argv + 2);
    return Usage();
}
