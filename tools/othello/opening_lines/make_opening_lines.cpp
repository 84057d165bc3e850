// make-opening-lines WTHOR_DIR [--lines N]: prints the engine's opening_lines.cpp made from the games of
// a tournament collection (see opening_lines_maker.h); what it did goes to stderr.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/othello/collection/tournament_collection.h"
#include "tools/othello/opening_lines/opening_lines_maker.h"

int main(int argc, char** argv) {
    OpeningLinesOptions options;
    // "--lines" is recognised only as the second argument, with its value third.
    if (argc == 4 && std::strcmp(argv[2], "--lines") == 0) {
        options.lines = std::atoi(argv[3]);
        // A value out of range, or text that std::atoi reads as 0, sets argc to 0 so the usage
        // test below rejects the call.
        if (options.lines < 5 || options.lines > 100000) argc = 0;
    }
    if (argc != 2 && argc != 4) {
        std::fprintf(
            stderr,
            "usage: make-opening-lines WTHOR_DIR [--lines N] > othello/engine/generated/opening_lines.cpp\n");
        return 2;
    }
    std::vector<StoredGame> games;
    std::string problem;
    if (!ReadCollection(argv[1], &games, &problem)) {
        std::fprintf(stderr, "make-opening-lines: %s\n", problem.c_str());
        return 1;
    }
    // Runs before MakeOpeningLines, which turns each opening through
    // opening_tree.tree_symmetry_maps.
    BuildTreeSymmetryMaps();
    const OpeningLinesResult result = MakeOpeningLines(games, options);
    // A problem here means the given lines did not come first in table order, and then nothing is
    // written.
    if (!result.problem.empty()) {
        std::fprintf(stderr, "make-opening-lines: %s\n", result.problem.c_str());
        return 1;
    }
    const int given = static_cast<int>(GivenOpeningLines().size());
    size_t longest = 0;
    // The longest line is counted over every written line, the given ones included.
    for (const FullLine& line : result.lines) longest = std::max(longest, line.moves.size());
    std::fprintf(
        stderr,
        "%zu games read, %d used; threshold %d games: %d lines could go in, %zu lines written (%d given), "
        "longest %zu moves, %d frequencies cut to %d\n",
        games.size(), result.games_used, result.threshold, result.candidates, result.lines.size(), given,
        longest, result.clamped, options.max_frequency);
    // Only the generated source goes to stdout and the report goes to stderr, so redirecting
    // stdout captures a clean file.
    std::fputs(
        OpeningLinesSource(LineRecords(result.lines), OpeningLinesDescription(result, options)).c_str(),
        stdout);
    return 0;
}
