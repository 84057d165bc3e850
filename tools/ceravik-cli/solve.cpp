// ceravik-cli solve FILE: the exact result of a position file (at most 12 empty squares). The last line
// is the best move and the final disc difference for the side to move ("f7 +20"), "pass +4" when the
// side to move must pass, "-- -6" for a finished game.
#include <cstdio>

#include "board.h"
#include "commands.h"
#include "position_file.h"
#include "solver_setup.h"

namespace {

constexpr int kMaxSolveEmpties = 12;

int RunSolve(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: ceravik-cli solve FILE   (a position file with at most %d empty squares)\n",
                     kMaxSolveEmpties);
        return 2;
    }
    const char* path = argv[1];
    int cells[100];
    int side = SQ_BLACK;
    char bad = 0;
    int code = ReadPositionFile(path, cells, &side, &bad);
    if (code == POSITION_FILE_OK) code = CheckPositionForEngine(cells);
    if (code != POSITION_FILE_OK) {
        std::fprintf(stderr, "ceravik-cli solve: %s: %s", path, PositionFileErrorText(code));
        if (code == POSITION_FILE_BAD_SIDE) {
            const unsigned char c = static_cast<unsigned char>(bad);
            if (c >= 0x21 && c < 0x7F)
                std::fprintf(stderr, " (found '%c')", c);
            else
                std::fprintf(stderr, " (found byte 0x%02X)", c);
        }
        std::fprintf(stderr, "\n");
        return 1;
    }
    int empties = 0;
    for (int square = 11; square <= 88; ++square)
        if (cells[square] == SQ_EMPTY) ++empties;
    if (empties > kMaxSolveEmpties) {
        std::fprintf(stderr,
                     "ceravik-cli solve: %s: %d empty squares; solve takes positions with at most %d\n", path,
                     empties, kMaxSolveEmpties);
        return 1;
    }
    SetUpSolver(18);
    const SolveOutcome outcome = SolveCells(cells, side);
    std::fprintf(stderr, "%d empties, %s to move: %.0f nodes in %.6f s\n", outcome.empties,
                 side == SQ_BLACK ? "Black" : "White", outcome.nodes, outcome.seconds);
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

CLI_COMMAND(solve, "FILE", "exact result and best move of a position file (at most 12 empties)", RunSolve);
