// Set-up, position loading and one exact solve for the endgame and engine sub-commands.
#include "tools/othello/ceravik_cli/solver_setup.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "othello/engine/core/bitboard.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/counters.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/position_file.h"
#include "othello/engine/core/random.h"
#include "othello/engine/core/score.h"
#include "othello/engine/endgame/endgame.h"
#include "othello/engine/endgame/endgame_driver.h"
#include "othello/engine/endgame/kernels.h"
#include "othello/engine/endgame/mobility.h"
#include "othello/engine/endgame/stable.h"
#include "othello/engine/engine.h"
#include "othello/engine/search/abort.h"
#include "othello/engine/search/midgame.h"
#include "othello/engine/search/time_control.h"

// The move, mask and stability tables are built before the table is allocated. The seed is fixed
// at 1 before the hash codes are drawn, so every set-up draws the same codes.
void SetUpSolver(int hash_bits) {
    InitMoveTables();
    BuildSingleSquareMasks();
    InitStabilityTables();
    // A second set-up (a tool that labels in its own process after a first one) gives the old table back.
    if (hashing.transposition_table != nullptr) FreeTranspositionTable();
    AllocateTranspositionTable(hash_bits);
    SeedRandom(1);
    DrawHashCodes(DraftClearing::CLEAR_DRAFTS);
    ClearBestMoveCache();
}

namespace {

// The engine lives as long as the program: the searches read its stop flag.
std::unique_ptr<Engine> whole_engine;

} // namespace

void SetUpWholeEngine(int hash_bits) {
    // Resetting first destroys the old engine before the new one is constructed, so two engines
    // never exist at once.
    whole_engine.reset();
    whole_engine.reset(new Engine());
    if (hash_bits != 0) ResizeTranspositionTable(hash_bits);
    StartFreshGame();
}

// whole_engine is dereferenced here, so SetUpWholeEngine must have run first.
void StartFreshGame() {
    SeedRandom(1);
    whole_engine->NewGame();
    ZeroSearchTables();
}

void ZeroSearchTables() {
    // The whole table is cleared: the slot size times table_slot_count bytes.
    std::memset(hashing.transposition_table, 0, sizeof(TranspositionSlot) * hashing.table_slot_count);
    std::memset(move_cache.best_move_cache, 0, sizeof move_cache.best_move_cache);
}

void LoadCells(const int cells[100], int side) {
    for (int i = 0; i < 100; ++i) pos.board[i] = cells[i];
    SyncDiscBits();
    const int black = DiscsOfColour(SQ_BLACK);
    const int white = DiscsOfColour(SQ_WHITE);
    // The placed count is the discs on the board minus the four starting ones; for example, 30
    // black plus 20 white gives 46. The disc counts are stored at that index.
    pos.placed_count = black + white - 4;
    pos.black_discs[pos.placed_count] = black;
    pos.white_discs[pos.placed_count] = white;
    ComputePositionHash(side, pos.board);
    ResetUndoStack();
}

int EmptiesOf(const int cells[100]) {
    int empties = 0;
    // Squares 11 to 88 also take in the border cells between the rows; those count only if they
    // hold SQ_EMPTY.
    for (int square = 11; square <= 88; ++square)
        if (cells[square] == SQ_EMPTY) ++empties;
    return empties;
}

bool ReadPositionForCommand(const char* command, const char* path, int cells[100], int* side) {
    char bad = 0;
    int squares = 0;
    int code = ReadPositionFile(path, cells, side, &bad, &squares);
    // The engine's check runs only on a file that was read without error.
    if (code == POSITION_FILE_OK) code = CheckPositionForEngine(cells, squares);
    if (code == POSITION_FILE_OK) return true;
    std::fprintf(stderr, "ceravik-cli %s: %s: %s", command, path, PositionFileErrorText(code));
    if (code == POSITION_FILE_SHORT_LINE) std::fprintf(stderr, " (%d of the 64 squares)", squares);
    if (code == POSITION_FILE_BAD_SIDE) {
        const unsigned char c = static_cast<unsigned char>(bad);
        // Printable characters other than the space are shown as themselves; anything else is
        // shown in hex so that it stays visible.
        if (c >= 0x21 && c < 0x7F)
            std::fprintf(stderr, " (found '%c')", c);
        else
            std::fprintf(stderr, " (found byte 0x%02X)", c);
    }
    std::fprintf(stderr, "\n");
    return false;
}

SolveOutcome SolveCells(const int cells[100], int side, SolveRoute route) {
    SolveOutcome outcome{};
    outcome.empties = EmptiesOf(cells);
    DiscMask mine, theirs;
    BoardToMasks(cells, side, &mine, &theirs);
    const bool can_move = bit_moves::LegalMoves(MaskBits(mine), MaskBits(theirs)) != 0;
    const bool opponent_can_move = bit_moves::LegalMoves(MaskBits(theirs), MaskBits(mine)) != 0;
    outcome.finished = !can_move && !opponent_can_move;
    // A side that must pass: the opponent's result, negated.
    const int solving_side = can_move || outcome.finished ? side : OpponentOf(side);
    LoadCells(cells, solving_side);
    const int own = DiscsOfColour(solving_side);
    const int opp = DiscsOfColour(OpponentOf(solving_side));
    ClearBigCount(&counters.node_count);
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpu_start = std::clock();
    int score;
    // A finished game never enters the driver; the direct solver scores it from the discs.
    if (route == SolveRoute::DRIVER && !outcome.finished) {
        // Untimed, as the engine interface asks: the clock only measures.
        StartMoveClock(100000000.0);
        polling.search_aborted = 0;
        Assessment assessment{};
        outcome.move = RunEndgameSolver(solving_side, SolveGoal::EXACT_SCORE, StatusEcho::NO_ECHO,
                                        BookUse::NO_BOOK, 0, &assessment);
        score = midgame_state.last_search_score;
    } else {
        BuildEmptiesList(pos.board);
        // The full -64 to 64 window returns an exact score. The disc difference is taken from the
        // solving side's view.
        score = SolveBoardPosition(pos.board, -64, 64, solving_side, outcome.empties, own - opp,
                                   PassRule::PASS_ALLOWED);
        outcome.move = solver.solver_best_move;
    }
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.cpu_seconds = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    outcome.nodes = BigCountValue(&counters.node_count);
    // This turns the solving side's score back to the view of the side in the file.
    outcome.score = solving_side == side ? score : -score;
    // Whenever the given side cannot move, including a finished game, the reported move is a pass.
    if (!can_move) outcome.move = PASS_MOVE;
    // Reloading with the original side leaves pos matching the input, even when the opponent was
    // the side solved.
    LoadCells(cells, side);
    return outcome;
}
