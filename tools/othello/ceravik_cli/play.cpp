// ceravik-cli move FILE [LEVEL OPTIONS] and ceravik-cli analyse FILE [LEVEL OPTIONS]: the engine
// interface on a position file, as the front end calls it. move prints the move ComputeBestMove chooses
// and its evaluation on the last line ("d3 midgame +1.25", "g8 exact +8", "a1 wld -2", "pass pass", and
// " book" after a book value); analyse prints every update EvaluateAllMoves reports, one line each
// ("c4 exact +8"). The options set the SearchLevel: --depth D, --exact E, --wld W, --book 0|1 (default
// the handheld's default level: depth 4, exact 12, WLD 12, book 1).
#include <chrono>
#include <cstdio>
#include <cstring>

#include "othello/engine/core/board.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/random.h"
#include "othello/engine/engine.h"
#include "tools/othello/ceravik_cli/commands.h"
#include "tools/othello/ceravik_cli/solver_setup.h"

namespace {

struct LevelOptions {
    long depth = 4;
    long exact = 12;
    long wld = 12;
    long book = 1;
    long hash_bits = 0;
};

// False on a bad command line; an option's value out of its range (or not a number) is told with the range.
bool ParseLevel(const char* command, int argc, char** argv, const char** path, LevelOptions* level) {
    *path = nullptr;
    for (int i = 1; i < argc; ++i) {
        long* target = nullptr;
        long low = 0, high = 60;
        if (std::strcmp(argv[i], "--depth") == 0)
            target = &level->depth, low = 1;
        else if (std::strcmp(argv[i], "--exact") == 0)
            target = &level->exact;
        else if (std::strcmp(argv[i], "--wld") == 0)
            target = &level->wld;
        else if (std::strcmp(argv[i], "--book") == 0)
            target = &level->book, high = 1;
        else if (std::strcmp(argv[i], "--hash") == 0)
            target = &level->hash_bits, low = 10, high = 28;
        if (target != nullptr) {
            if (i + 1 >= argc || !ParseIntArgument(argv[i + 1], low, high, target)) {
                std::fprintf(stderr, "ceravik-cli %s: %s takes a whole number from %ld to %ld\n", command,
                             argv[i], low, high);
                return false;
            }
            ++i;
        } else if (*path == nullptr && argv[i][0] != '-') {
            *path = argv[i];
        } else {
            return false;
        }
    }
    return *path != nullptr;
}

void PrintEvaluation(FILE* out, const MoveEvaluation& evaluation) {
    switch (evaluation.kind) {
    case KIND_MIDGAME:
        std::fprintf(out, "midgame %+.2f", evaluation.value);
        break;
    case KIND_EXACT:
        std::fprintf(out, "exact %+d", evaluation.disc_result);
        break;
    case KIND_WLD:
        std::fprintf(out, "wld %+d", evaluation.disc_result);
        break;
    case KIND_FORCED:
        std::fprintf(out, "forced");
        break;
    case KIND_PASS:
        std::fprintf(out, "pass");
        break;
    default:
        std::fprintf(out, "none");
        break;
    }
    if (evaluation.from_book) std::fprintf(out, " book");
}

// The position file as the front end's grid, with the side to move as a cell code.
void ToGrid(const int cells[100], int side, BoardGrid grid, int8_t* side_code) {
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) {
            const int cell = cells[10 * (y + 1) + x + 1];
            grid[8 * x + y] = cell == SQ_BLACK ? CELL_BLACK : cell == SQ_WHITE ? CELL_WHITE : CELL_EMPTY;
        }
    *side_code = side == SQ_BLACK ? CELL_BLACK : CELL_WHITE;
}

void PrintUpdate(int /*user_data*/, int x, int y, MoveEvaluation evaluation) {
    std::printf("%c%c ", 'a' + x, '1' + y);
    PrintEvaluation(stdout, evaluation);
    std::printf("\n");
    std::fflush(stdout);
}

// What the command asks of the engine: its best move, or the value of every move.
enum class EngineAsk { BEST_MOVE, EVERY_MOVE };

int RunWithEngine(const char* command, int argc, char** argv, EngineAsk ask) {
    const char* path = nullptr;
    LevelOptions level;
    if (!ParseLevel(command, argc, argv, &path, &level)) {
        std::fprintf(
            stderr,
            "usage: ceravik-cli %s FILE [--depth D] [--exact E] [--wld W] [--book 0|1] [--hash BITS]\n",
            command);
        return 2;
    }
    int cells[100];
    int side = SQ_BLACK;
    if (!ReadPositionForCommand(command, path, cells, &side)) return 1;
    Engine engine;
    if (level.hash_bits != 0) ResizeTranspositionTable(static_cast<int>(level.hash_bits));
    SeedRandom(1); // every run searches alike
    engine.NewGame();
    engine.SetLevel(static_cast<int>(level.depth), static_cast<int>(level.exact), static_cast<int>(level.wld),
                    BookUseOf(static_cast<int>(level.book)));
    BoardGrid grid;
    int8_t side_code;
    ToGrid(cells, side, grid, &side_code);
    const auto start = std::chrono::steady_clock::now();
    if (ask == EngineAsk::EVERY_MOVE) {
        engine.EvaluateAllMoves(grid, side_code, PrintUpdate, 0);
    } else {
        MoveEvaluation evaluation{};
        const BestMove best = engine.ComputeBestMove(grid, &evaluation, side_code);
        if (best.is_pass)
            std::printf("pass ");
        else
            std::printf("%c%c ", 'a' + best.col, '1' + best.row);
        PrintEvaluation(stdout, evaluation);
        std::printf("\n");
    }
    std::fprintf(stderr, "%.3f s\n",
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return 0;
}

int RunMove(int argc, char** argv) {
    return RunWithEngine("move", argc, argv, EngineAsk::BEST_MOVE);
}

int RunAnalyse(int argc, char** argv) {
    return RunWithEngine("analyse", argc, argv, EngineAsk::EVERY_MOVE);
}

} // namespace

CLI_COMMAND(move, "FILE [--depth D --exact E --wld W --book 0|1]", "the engine's move and its evaluation",
            RunMove);
CLI_COMMAND(analyse, "FILE [--depth D --exact E --wld W --book 0|1]",
            "every legal move's evaluation, as updates", RunAnalyse);
