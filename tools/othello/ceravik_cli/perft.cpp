// ceravik-cli perft DEPTH [--unhashed]: leaves of the game tree from the start position.
#include "othello/engine/core/perft.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "othello/engine/core/board.h"
#include "tools/othello/ceravik_cli/commands.h"

namespace {

int RunPerft(int argc, char** argv) {
    long depth = -1;
    PerftMoves moves = PerftMoves::HASHED;
    bool usage_error = false;
    // The first number becomes the depth. Once the depth is set, a second number fails the depth <
    // 0 test and counts as a usage error, while --unhashed may come anywhere and may repeat.
    for (int i = 1; i < argc; ++i) {
        long value = 0;
        if (std::strcmp(argv[i], "--unhashed") == 0)
            moves = PerftMoves::UNHASHED;
        else if (depth < 0 && ParseIntArgument(argv[i], 0, 60, &value))
            depth = value;
        else
            usage_error = true;
    }
    // A depth still at -1 means no number was given.
    if (usage_error || depth < 0) {
        std::fprintf(stderr, "usage: ceravik-cli perft DEPTH [--unhashed]   (DEPTH 0-60)\n");
        return 2;
    }
    SetUpStartPosition();
    auto start = std::chrono::steady_clock::now();
    uint64_t leaves = Perft(static_cast<int>(depth), SQ_BLACK, moves);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The timing goes to stderr so that stdout holds only the leaf count. The rate is reported as
    // 0 if the clock measured no time.
    std::fprintf(stderr, "perft %ld (%s): %.3f s, %.0f leaves/s\n", depth,
                 moves == PerftMoves::HASHED ? "hashed" : "unhashed", seconds,
                 seconds > 0 ? static_cast<double>(leaves) / seconds : 0.0);
    std::printf("%" PRIu64 "\n", leaves);
    return 0;
}

} // namespace

CLI_COMMAND(perft, "DEPTH [--unhashed]", "count the leaves of the game tree from the start position",
            RunPerft);
