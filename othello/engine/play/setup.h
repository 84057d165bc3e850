// Engine set-up and game state: SetUpEngine builds the process-wide tables once, NewGameState resets the
// per-game state with the start position or a position file, and the engine's few switches live here
// with their setters. The data files are read from one folder: the program's own, or the one a tool or
// a test names.
#pragma once

#include <string>

#include "othello/engine/search/search.h"

constexpr int LOG_PATH_SIZE = 2048;
// How the set-up seeds the random generator: from 1, or from the clock.
enum class RandomSeed { SEED_ONE, SEED_FROM_CLOCK };

// The engine's settings. One object, `engine_settings`, which lives with the process (a new game leaves
// it as it is): a line of moves the move computation follows while the game does (null in this program),
// the trace file "ravik.log" and its path, whether the move computation asks the opening tree (the
// interface sets it for every request), and the handicap in discs, subtracted from Black's and added to
// White's estimates and passed to the endgame solver.
struct EngineSettings {
    const char* scripted_opening = nullptr;
    int log_enabled = 0;
    int consult_opening_tree = 1;
    int score_handicap = 0;
    char log_path[LOG_PATH_SIZE] = {};
};

extern EngineSettings engine_settings;

// One-time set-up from the program's folder: the random generator (from the clock or from 1, as seed
// says), a transposition table of 2^hash_bits slots, the pattern weights from
// "coeffs2.bin" and every engine table.
void SetUpEngine(RandomSeed seed, int hash_bits);
// The same with the data files (and the trace file) in data_folder, which ends with its separator or is
// empty for the working folder.
void SetUpEngineIn(const std::string& data_folder, RandomSeed seed, int hash_bits);
void ReleaseEngine();
// The engine's opening tree at construction: an empty game database (whose games the tree indexes), then
// the tree built from the compiled-in lines.
void PrepareOpeningTree();

// A new game: the start position (path null) or the position file at path, with its side to move in
// *side; the move order, the midgame and endgame state, the time accounts, the totals, the undo stack
// and the solved sides are reset.
void NewGameState(const char* path, int* side);
// Loads the start position or a position file into the board; a file that cannot be read or holds no
// playable position ends the program with a fatal error.
void LoadStartPosition(const char* path, int* side);

// The trace file's path: folder joined with name, without a doubled separator.
std::string JoinLogPath(const std::string& folder, const char* name);

void SetLogEnabled(Switch enabled);
void SetScoreHandicap(int handicap);
void SetConsultOpeningTree(Switch consult);
void SetScriptedOpening(const char* line);
