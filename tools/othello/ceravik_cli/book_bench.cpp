// ceravik-cli book_bench [ROUNDS]: the cost of the book's position code and of listing the book's
// candidates. Every book lookup codes the position after each legal move, so both must stay cheap next
// to a search. Positions come from random games; the book holds every position of those games.
#include <chrono>
#include <cstdio>
#include <vector>

#include "othello/engine/book/book.h"
#include "othello/engine/book/book_play.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/pattern.h"
#include "othello/engine/core/random.h"
#include "tools/othello/ceravik_cli/commands.h"

namespace {

// A snapshot of one position: all 100 entries of pos.board (the border included), the number of
// placed discs and the side to move, which is enough for Load to rebuild the rest of the engine's
// position state.
struct Position {
    int cells[100];
    int placed;
    int side;
};

// Positions of random games from the start, and the book records of all of them.
std::vector<Position> RandomGames(int games) {
    std::vector<Position> positions;
    for (int g = 0; g < games; ++g) {
        SetUpStartPosition();
        // Reseeding with g + 1 gives each game its own move sequence, and the same one on every
        // run.
        SeedRandom(static_cast<uint32_t>(g + 1));
        int side = SQ_BLACK;
        int passes = 0;
        // A game ends after two passes in a row or when all 60 squares are filled.
        while (passes < 2 && pos.placed_count < 60) {
            ListLegalMoves(side);
            const int count = pos.ply_move_count[pos.placed_count];
            // With no legal move the side passes: the counter rises and the opponent tries. Any
            // move resets the counter, so only two passes in a row end the game.
            if (count == 0) {
                ++passes;
                side = OpponentOf(side);
                continue;
            }
            passes = 0;
            // Only positions whose side to move has a legal move are saved, so each saved position
            // is one where a book lookup would be made.
            Position p;
            for (int i = 0; i < 100; ++i) p.cells[i] = pos.board[i];
            p.placed = pos.placed_count;
            p.side = side;
            positions.push_back(p);
            int code1, code2, symmetry;
            BookPositionCode(&code1, &code2, &symmetry);
            // A position already in the book is not added again. The flag records which side moves
            // there.
            if (FindBookPosition(code1, code2) < 0)
                AddBookPosition(code1, code2,
                                side == SQ_BLACK ? BOOK_FLAG_BLACK_MOVES : BOOK_FLAG_WHITE_MOVES);
            // The move is picked at random among the count listed, with NextRandom() % count.
            ApplyMove(side, pos.ply_moves[pos.placed_count][NextRandom() % count], HashUpdate::HASH_UPDATED);
            side = OpponentOf(side);
        }
    }
    return positions;
}

// Rebuilds a snapshot in full before listing candidates. It copies the cells, derives the disc
// bits from them, restores the placed count, recomputes the hash for the side to move, and empties
// the undo stack so moves from earlier loads do not accumulate.
void Load(const Position& p) {
    for (int i = 0; i < 100; ++i) pos.board[i] = p.cells[i];
    SyncDiscBits();
    pos.placed_count = p.placed;
    ComputePositionHash(p.side, pos.board);
    ResetUndoStack();
}

int RunBookBench(int argc, char** argv) {
    long rounds = 20;
    // ROUNDS defaults to 20 and must be a whole number from 1 to 100000.
    if (argc > 2 || (argc == 2 && !ParseIntArgument(argv[1], 1, 100000, &rounds))) {
        std::fprintf(stderr, "usage: ceravik-cli book_bench [ROUNDS]\n");
        return 2;
    }
    BuildLineTables();
    // The book must be initialised before RandomGames, which fills it.
    InitOpeningBook();
    const std::vector<Position> positions = RandomGames(200);

    long codes = 0;
    int sink = 0;
    auto start = std::chrono::steady_clock::now();
    for (long r = 0; r < rounds; ++r) {
        for (const Position& p : positions) {
            // Only the cells are copied here, so this loop times the position code without the
            // hash and bit rebuild that Load does.
            for (int i = 0; i < 100; ++i) pos.board[i] = p.cells[i];
            int code1, code2, symmetry;
            BookPositionCode(&code1, &code2, &symmetry);
            // Every code is folded into sink, which is printed, so each call's result is used.
            sink ^= code1;
            ++codes;
        }
    }
    const double code_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    long lists = 0;
    long listed = 0;
    start = std::chrono::steady_clock::now();
    for (long r = 0; r < rounds; ++r) {
        for (const Position& p : positions) {
            // Load runs inside the timed loop, so the time per list includes restoring the
            // position.
            Load(p);
            ListBookCandidates(p.side, EVERY_BOOK_MOVE);
            listed += BookCandidateCount();
            ++lists;
        }
    }
    const double list_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "%d book positions; %ld candidate lists (%ld candidates) at %.2f us per list [%d]\n",
                 book.book_position_count, lists, listed, list_seconds * 1e6 / static_cast<double>(lists),
                 sink & 1);
    // Per the command convention, the answer is the last line on stdout; the counts go to stderr.
    std::printf("%.1f ns per position code\n", code_seconds * 1e9 / static_cast<double>(codes));
    return 0;
}

} // namespace

CLI_COMMAND(book_bench, "[ROUNDS]", "time the book's position code and candidate lists", RunBookBench);
