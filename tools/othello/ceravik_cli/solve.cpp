// ceravik-cli solve FILE [--hash BITS]: the exact result of a position file through the engine's endgame
// driver (any number of empty squares). The last line is the best move and the final disc difference for
// the side to move ("f7 +20"), "pass +4" when the side to move must pass, "-- -6" for a finished game.
// The engine reads its data files from the program's folder; --hash sets the size of its table (2^BITS
// slots; the engine's own is 2^15).
#include <cstdio>
#include <cstring>

#include "othello/engine/core/board.h"
#include "tools/othello/ceravik_cli/commands.h"
#include "tools/othello/ceravik_cli/solver_setup.h"

namespace {

int RunSolve(int argc, char** argv) {
    const char* path = nullptr;
    long hash_bits = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--hash") == 0 && i + 1 < argc &&
            ParseIntArgument(argv[i + 1], 10, 28, &hash_bits))
            ++i;
        else if (path == nullptr && argv[i][0] != '-')
            path = argv[i];
        else
            path = nullptr, i = argc;
    }
    if (path == nullptr) {
        std::fprintf(stderr, "usage: ceravik-cli solve FILE [--hash BITS]\n");
        return 2;
    }
    int cells[100];
    int side = SQ_BLACK;
    if (!ReadPositionForCommand("solve", path, cells, &side)) return 1;
    SetUpWholeEngine(static_cast<int>(hash_bits));
    const SolveOutcome outcome = SolveCells(cells, side, SolveRoute::DRIVER);
    std::fprintf(stderr, "%d empties, %s to move: %.0f nodes in %.6f s (%.0f nodes/s)\n", outcome.empties,
                 side == SQ_BLACK ? "Black" : "White", outcome.nodes, outcome.seconds,
                 outcome.seconds > 0 ? outcome.nodes / outcome.seconds : 0.0);
    char move[3] = "--";
    if (outcome.move != PASS_MOVE) SquareText(outcome.move, move);
    std::printf("%s %+d\n",
                outcome.finished            ? "--"
                : outcome.move == PASS_MOVE ? "pass"
                                            : move,
                outcome.score);
    return 0;
}

} // namespace

CLI_COMMAND(solve, "FILE [--hash BITS]", "exact result and best move of a position file", RunSolve);
