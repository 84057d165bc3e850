// make-training-set: labels every position of a game collection (see labelling.h) in chunks of games
// that worker processes share out. Each finished chunk is a training-set file of its own in the work
// folder, so a run that is stopped picks up where it left off; when every chunk is there they are joined
// into the output in game order. The work folder remembers the collection and the settings it was made
// for and refuses to mix runs.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct LabelRun {
    std::vector<std::string> inputs; // game files or folders
    std::string output;
    std::string work;        // checkpoint folder (default: output + ".work")
    int solve_empties = 14;  // solve exactly from the first position with this many empties or fewer
    int workers = 1;         // worker processes (1: in this process)
    int chunk_games = 1000;  // games per checkpoint
    long long max_games = 0; // the first games only (0: all)
};

// 0 on success, 1 on a failure (reported on err).
int RunLabelling(const LabelRun& run, FILE* err);
// The command line of make-training-set; 2 on a usage error.
int LabellingMain(int argc, char** argv, FILE* err);
