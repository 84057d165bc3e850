// engine-match: see match.h.
#include <cstdio>

#include "tools/othello/train/match.h"

// The exit status is MatchMain's result, with the standard streams as its output.
int main(int argc, char** argv) {
    return MatchMain(argc, argv, stdout, stderr);
}
