// ceravik-cli evaluate POSITION SIDE: the static evaluation of a 64-character position.
// ceravik-cli evalbench [GAMES]: evaluations per second over the positions of random games.
// Both read "coeffs2.bin" beside the program (and "adjust.txt" from the current folder when present).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "othello/engine/core/board.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/pattern.h"
#include "othello/engine/eval/coeffs.h"
#include "othello/engine/eval/eval.h"
#include "tools/othello/ceravik_cli/commands.h"

namespace {

int RunEvaluate(int argc, char** argv) {
    // Without exactly two arguments, or with a colour other than "black" or "white", side is -1
    // and usage is printed. The argument count is checked before argv[1] is read.
    int side = argc == 3 && std::strcmp(argv[2], "black") == 0   ? SQ_BLACK
               : argc == 3 && std::strcmp(argv[2], "white") == 0 ? SQ_WHITE
                                                                 : -1;
    if (side < 0 || std::strlen(argv[1]) != 64 || !LoadBoardText(argv[1])) {
        std::fprintf(stderr,
                     "usage: ceravik-cli evaluate POSITION black|white   (64 squares a1 b1 ... h8, X O -)\n");
        return 2;
    }
    BuildLineTables();
    LoadPatternWeights();
    int value = EvaluatePosition(side);
    // The value is in 1/128-disc units: 256 prints "256 (2.00 discs)".
    std::printf("%d (%.2f discs)\n", value, value / 128.0);
    return 0;
}

// The parts of pos that the benchmark restores before evaluating: the board, the placed count and
// the disc counts at that ply.
struct SavedPosition {
    Board cells;
    int placed;
    int black;
    int white;
};

// The positions of random games from the start, each ply once.
std::vector<SavedPosition> RandomGamePositions(int games) {
    // The fixed seed gives the same set of games, and so comparable timings, on every run.
    std::mt19937 rng(2024);
    std::vector<SavedPosition> positions;
    for (int g = 0; g < games; g++) {
        SetUpStartPosition();
        int side = SQ_BLACK;
        for (int passes = 0; passes < 2;) {
            // Each loop turn saves the position before listing moves. This includes the final
            // position and positions where the side to move passes.
            positions.push_back(SavedPosition{
                {}, pos.placed_count, pos.black_discs[pos.placed_count], pos.white_discs[pos.placed_count]});
            std::memcpy(positions.back().cells, pos.board, sizeof(Board));
            ListLegalMoves(side);
            int count = pos.ply_move_count[pos.placed_count];
            if (count == 0) {
                passes++;
            } else {
                passes = 0;
                ApplyMoveUnhashed(side, pos.ply_moves[pos.placed_count][rng() % count]);
            }
            side = OpponentOf(side);
        }
        // The undo stack is emptied between games so moves from earlier games do not accumulate.
        ResetUndoStack();
    }
    return positions;
}

int RunEvalBench(int argc, char** argv) {
    long games = 2000;
    if (argc > 2 || (argc == 2 && !ParseIntArgument(argv[1], 1, 1000000, &games))) {
        std::fprintf(stderr, "usage: ceravik-cli evalbench [GAMES]\n");
        return 2;
    }
    BuildLineTables();
    LoadPatternWeights();
    std::vector<SavedPosition> positions = RandomGamePositions(static_cast<int>(games));
    // Each position is evaluated 20 times for each side, so evaluations grows by 40 per position.
    const int repeats = 20;
    long long checksum = 0, evaluations = 0;
    auto start = std::chrono::steady_clock::now();
    for (const SavedPosition& position : positions) {
        std::memcpy(pos.board, position.cells, sizeof(Board));
        pos.placed_count = position.placed;
        pos.black_discs[pos.placed_count] = position.black;
        pos.white_discs[pos.placed_count] = position.white;
        // The checksum keeps every result in use, and it matches between runs when the evaluation
        // is unchanged.
        for (int r = 0; r < repeats; r++) checksum += EvaluatePosition(SQ_BLACK) + EvaluatePosition(SQ_WHITE);
        evaluations += 2 * repeats;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "%zu positions, %lld evaluations in %.3f s (checksum %lld)\n", positions.size(),
                 evaluations, seconds, checksum);
    // The rate is the last stdout line. It is 0 when no time was measured.
    std::printf("%.0f evaluations/s\n", seconds > 0 ? evaluations / seconds : 0.0);
    return 0;
}

} // namespace

CLI_COMMAND(evaluate, "POSITION black|white", "the static evaluation of a position", RunEvaluate);
CLI_COMMAND(evalbench, "[GAMES]", "evaluations per second over the positions of random games", RunEvalBench);
