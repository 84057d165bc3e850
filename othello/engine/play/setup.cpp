// Engine set-up and game state. The set-up order matters: the move tables come before the line tables
// that the pattern weights are read into, and the random generator is seeded before anything draws from
// it here (the book's codes were drawn earlier, from seed 0, by the caller).
#include "othello/engine/play/setup.h"

#include <cstdio>
#include <cstring>

#include "common/reconstruct.h"

#include "othello/engine/core/bitboard.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/counters.h"
#include "othello/engine/core/fatal.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/pattern.h"
#include "othello/engine/core/position_file.h"
#include "othello/engine/core/random.h"
#include "othello/engine/core/scratch_board.h"
#include "othello/engine/endgame/endgame_driver.h"
#include "othello/engine/endgame/stable.h"
#include "othello/engine/eval/coeffs.h"
#include "othello/engine/eval/pattern_codes.h"
#include "othello/engine/game_db/game_db.h"
#include "othello/engine/openings/opening_tree.h"
#include "othello/engine/play/move_computation.h"
#include "othello/engine/search/cut_plan.h"
#include "othello/engine/search/midgame.h"
#include "othello/engine/search/search.h"
#include "othello/engine/search/text.h"
#include "othello/engine/search/time_control.h"

EngineSettings engine_settings;

namespace {

void WriteLogHeader() {
    FILE* log = std::fopen(engine_settings.log_path, "w");
    if (log == nullptr) return; // no trace then
    std::fprintf(log, "%s %s\n", "Log file created", TimeText(0));
    std::fprintf(log, "%s %s %s\n", "Engine compiled", __DATE__, __TIME__);
    std::fclose(log);
}

} // namespace

std::string JoinLogPath(const std::string& folder, const char* name) {
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder + name;
    return folder + "/" + name;
}

void SetUpEngine(RandomSeed seed, int hash_bits) {
    SetUpEngineIn(ProgramFolder(), seed, hash_bits);
}

void SetUpEngineIn(const std::string& data_folder, RandomSeed seed, int hash_bits) {
    // The trace file's path (cut to its buffer like every engine text).
    std::snprintf(engine_settings.log_path, sizeof engine_settings.log_path, "%s",
                  JoinLogPath(data_folder, "ravik.log").c_str());
    // The trace's header, when tracing.
    if (engine_settings.log_enabled) WriteLogHeader();
    // The random generator from the clock, or from 1.
    unsigned int seconds = 1;
    if (seed == RandomSeed::SEED_FROM_CLOCK) SecondsSinceStart(&seconds);
    SeedRandom(seconds);
    // The transposition table. A second set-up (a tool or a test making a new engine) gives the old table
    // back first.
    if (hashing.transposition_table != nullptr) FreeTranspositionTable();
    AllocateTranspositionTable(hash_bits);
    // The tables, the pattern weights, the clock, the cut plans and the move order.
    BuildSingleSquareMasks();
    InitMoveTables();
    BuildLineTables();
    LoadPatternWeightsFrom((data_folder + "coeffs2.bin").c_str(), "adjust.txt");
    ResetClock();
    InitCutPlans();
    InitStabilityTables();
    InitMoveOrder();
}

void ReleaseEngine() {
    FreeTranspositionTable();
}

void PrepareOpeningTree() {
    ClearGameDatabase();
    BuildOpeningTree();
}

void LoadStartPosition(const char* path, int* side) {
    // The start position without a file.
    if (path == nullptr) {
        SetStartCells(pos.board);
        *side = SQ_BLACK;
    } else {
        // The file's position. A bad file never reaches the board: fewer than four discs or an empty
        // centre square would leave the per-ply tables without an index.
        int cells[100];
        char bad = 0;
        int squares = 0;
        const int code = ReadPositionFile(path, cells, side, &bad, &squares);
        switch (code) {
        case POSITION_FILE_OK:
            break;
        case POSITION_FILE_CANNOT_OPEN:
        case POSITION_FILE_CANNOT_READ:
            FatalError("%s '%s'\n", "Cannot open game file", path);
        case POSITION_FILE_BAD_SIDE:
            FatalError("%s '%c' %s\n", "Unrecognized character", bad, "in game file");
        case POSITION_FILE_NO_SIDE:
            FatalError("%s '%s'\n", "No side to move in game file", path);
        default:
            FatalError("%s '%s'\n", PositionFileErrorText(code), path);
        }
        const int check = CheckPositionForEngine(cells, squares);
        if (check == POSITION_FILE_SHORT_LINE)
            FatalError("%s '%s': line 1 is short (%d of the 64 squares)\n",
                       "Empty centre square in game file", path, squares);
        if (check != POSITION_FILE_OK) FatalError("%s '%s'\n", "Empty centre square in game file", path);
        std::memcpy(pos.board, cells, sizeof cells);
    }
    // The discs placed, the disc counts and the hash.
    const int black = DiscsOfColour(SQ_BLACK);
    const int white = DiscsOfColour(SQ_WHITE);
    pos.placed_count = black + white - 4;
    pos.black_discs[pos.placed_count] = black;
    pos.white_discs[pos.placed_count] = white;
    SyncDiscBits();
    ComputePositionHash(*side, pos.board);
    // Black's first move shows as a pass in the game record.
    if (*side == SQ_WHITE) game_record.game_record_black[0] = -1;
}

void NewGameState(const char* path, int* side) {
    // The position afresh (an empty undo stack) with no pattern codes kept, then the start position or
    // the file's.
    Reconstruct(pos);
    Reconstruct(pattern_codes::code_cache);
    LoadStartPosition(path, side);
    // The move order and what the searches share, the midgame and the endgame state, the time accounts.
    InitMoveOrder();
    ResetMidgameState();
    InitEndgameTables();
    ClearTimeAccounts();
    // The totals, the search depth, the move time and the solved sides.
    Reconstruct(computation);
}

void SetLogEnabled(Switch enabled) {
    engine_settings.log_enabled = enabled == Switch::SWITCH_ON;
}

void SetScoreHandicap(int handicap) {
    engine_settings.score_handicap = handicap;
}

void SetConsultOpeningTree(Switch consult) {
    engine_settings.consult_opening_tree = consult == Switch::SWITCH_ON;
}

void SetScriptedOpening(const char* line) {
    engine_settings.scripted_opening = line;
}
