// The engine interface. The Engine object holds only the level and the stop flag; everything else is in
// the engine's state structures, which live with the process. The stop flag is a relaxed atomic byte: the
// window thread writes it, the searches read it at their polls (through abort_request_ptr), and a late read
// only delays the stop to the next poll.
#include "othello/engine/engine.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "othello/engine/book/book_play.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/fatal.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/openings/opening_tree.h"
#include "othello/engine/play/analysis.h"
#include "othello/engine/play/move_computation.h"
#include "othello/engine/play/setup.h"
#include "othello/engine/search/abort.h"
#include "othello/engine/search/text.h"
#include "othello/engine/search/time_control.h"

namespace {

constexpr double UNTIMED_LIMIT = 100000000.0;
constexpr MoveClock UNTIMED_CLOCK{100000000, 0};
constexpr int ENGINE_HASH_BITS = 15;

[[noreturn]] void InternalError(const char* where) {
    std::fprintf(stderr, "Internal error in %s()\n", where);
    std::fflush(stderr);
    std::exit(1);
}

// The side to move: black or white, nothing else.
int TranslateSide(int8_t code) {
    const int side = TranslateColor(code);
    if (side != SQ_BLACK && side != SQ_WHITE) InternalError("TranslateColor");
    return side;
}

} // namespace

int TranslateColor(int8_t code) {
    switch (code) {
    case CELL_EMPTY:
        return SQ_EMPTY;
    case CELL_BLACK:
        return SQ_BLACK;
    case CELL_WHITE:
        return SQ_WHITE;
    default:
        InternalError("TranslateColor");
    }
}

void LoadBoard(const BoardGrid grid) {
    // Every code and the centre are checked before anything is written, so a refused grid never
    // reaches the board or forms a per-ply index.
    int cells[100];
    for (int& cell : cells) cell = SQ_BORDER;
    int discs = 0;
    for (int x = 0; x < 8; x++)
        for (int y = 0; y < 8; y++) {
            const int cell = TranslateColor(grid[8 * x + y]);
            cells[10 * (y + 1) + (x + 1)] = cell;
            if (cell != SQ_EMPTY) discs++;
        }
    for (int square : {44, 45, 54, 55})
        if (cells[square] == SQ_EMPTY) InternalError("LoadBoard");
    if (discs < 4) InternalError("LoadBoard");
    for (int i = 0; i < 100; i++) pos.board[i] = cells[i];
    pos.placed_count = discs - 4;
    SyncDiscBits();
}

void BookGameAddedHook(BookHookStage /*stage*/) {}

Engine::Engine() : Engine(ProgramFolder().c_str()) {}

Engine::Engine(const char* data_folder)
    : midgame_depth(2), exact_empties(0), wld_empties(0), use_book(0), abort_requested(0) {
    // The order matters: the book's codes come from the generator seeded with 0 inside AttachBookFile;
    // only then does the set-up seed it from the clock.
    const std::string folder = data_folder != nullptr ? data_folder : "";
    AttachBookFile((folder + "book.bin").c_str(), BookFormat::BINARY_BOOK);
    SetUpEngineIn(folder, RandomSeed::SEED_FROM_CLOCK, ENGINE_HASH_BITS);
    DrawHashCodes(DraftClearing::CLEAR_DRAFTS);
    PrepareOpeningTree();
    polling.abort_request_ptr = &abort_requested;
    polling.analysis_active = 0;
}

Engine::~Engine() {
    // The searches must not read the flag of an engine that is gone.
    if (polling.abort_request_ptr == &abort_requested) polling.abort_request_ptr = nullptr;
}

int Engine::SetLevel(int depth, int exact, int wld, BookUse book) {
    midgame_depth = depth;
    exact_empties = exact;
    wld_empties = wld;
    use_book = book == BookUse::USE_BOOK ? 1 : 0;
    return 1;
}

void Engine::GetLevel(int* depth, int* exact, int* wld, int* book) const {
    *depth = midgame_depth;
    *exact = exact_empties;
    *wld = wld_empties;
    *book = use_book;
}

BestMove Engine::ComputeBestMove(const BoardGrid grid, MoveEvaluation* evaluation, int8_t side) {
    // A stop asked for before this computation is forgotten.
    abort_requested.store(0, std::memory_order_relaxed);
    // The grid into the board.
    const int colour = TranslateSide(side);
    LoadBoard(grid);
    // No book tolerance, the opening tree asked, no stop yet.
    SetBookTolerance(0);
    SetConsultOpeningTree(Switch::SWITCH_ON);
    polling.search_aborted = 0;
    // The move, untimed: the level's depths decide.
    StartMoveClock(UNTIMED_LIMIT);
    Assessment assessment{};
    const int move = ChooseMove(colour, GameUpdate::GAME_MOVE, UNTIMED_CLOCK, Timing::UNTIMED,
                                BookUseOf(use_book), midgame_depth, exact_empties, wld_empties, &assessment);
    // The evaluation and the square as the front end reads them.
    *evaluation = ConvertEvaluation(assessment);
    if (move == PASS_MOVE) return BestMove{-1, -1, 1};
    return BestMove{move / 10 - 1, move % 10 - 1, 0};
}

void Engine::EvaluateAllMoves(const BoardGrid grid, int8_t side, MoveEvaluationCallback callback,
                              int user_data) {
    const int colour = TranslateSide(side);
    // The analysis runs; a stop asked for before it is forgotten.
    polling.analysis_active = 1;
    abort_requested.store(0, std::memory_order_relaxed);
    // The grid into the board; the callback that hears of every change.
    LoadBoard(grid);
    polling.analysis_callback = callback;
    polling.analysis_user_data = user_data;
    // No book tolerance, no opening tree, no stop yet.
    SetBookTolerance(0);
    SetConsultOpeningTree(Switch::SWITCH_OFF);
    polling.search_aborted = 0;
    // Nothing reported yet; an untimed clock.
    ResetReportCache();
    StartMoveClock(UNTIMED_LIMIT);
    // Every move valued, the board filling in as the passes go.
    AnalyseAllMoves(colour, BookUseOf(use_book), midgame_depth, exact_empties, wld_empties);
    // The last values reported.
    ReportAnalysisUpdates();
    polling.analysis_active = 0;
}

void Engine::NewGame() {
    int side = SQ_BLACK;
    NewGameState(nullptr, &side);
    DrawHashCodes(DraftClearing::CLEAR_DRAFTS);
    SetBookTolerance(0);
    ResetBookSlack();
    for (int i = 0; i < GAME_RECORD_SIZE; i++) {
        game_record.game_record_black[i] = -1;
        game_record.game_record_white[i] = -1;
    }
    SetDeviationBonus(16, 32, 0.0);
    SetDrawAvoidance(DRAW_NEUTRAL);
    SetKeepLearnedDraws(Switch::SWITCH_ON);
}

void Engine::RequestAbort() {
    abort_requested.store(1, std::memory_order_relaxed);
}
