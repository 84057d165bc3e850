// What the endgame and engine sub-commands share: the one-time tables of the bitboard solver, loading a
// position (100 board cells with the side to move) into the engine, reading a position file with a
// plain error message, and one exact solve.
#pragma once

struct SolveOutcome {
    int score; // final disc difference for the side to move
    int move;  // best move, or PASS_MOVE when the side to move cannot play
    int empties;
    int finished; // 1 when neither side can move
    double nodes;
    double seconds;     // wall-clock time of the solve
    double cpu_seconds; // processor time of the solve (the engine runs on one thread)
};

// Move tables, stability tables, a transposition table of 2^hash_bits slots with fresh keys, an empty
// best-move cache.
void SetUpSolver(int hash_bits);
// The engine with its data files from the program's folder, as the front end makes it, then a new game;
// the random generator is seeded with 1 first so every run searches alike. hash_bits other than 0
// resizes the transposition table.
void SetUpWholeEngine(int hash_bits);
// A new game in the engine of SetUpWholeEngine, the random generator seeded with 1 first, and the search
// tables zeroed: what the searches learn (the move order, the table, the caches) starts over, so a solve
// after it searches as it would in a fresh process.
void StartFreshGame();
// The transposition table and the best-move cache all zero, as a fresh process has them. Clearing the
// drafts is not enough where the same keys are drawn again: a stale entry of the same position still
// matches its lock, and the table's choice of slot then differs from a fresh run's.
void ZeroSearchTables();
// Loads cells (frame included) with side to move into the engine's board: placed_count, the disc counts,
// the position hash and an empty undo stack.
void LoadCells(const int cells[100], int side);
// Reads a position file for command; prints why and returns false when it cannot be used.
bool ReadPositionForCommand(const char* command, const char* path, int cells[100], int* side);
// Which search solves a position: the bitboard solver alone (at most 12 empty squares) or the endgame
// driver (any number; needs SetUpWholeEngine).
enum class SolveRoute { SOLVER, DRIVER };
// Solves cells exactly with the full window, by route. A side that must pass is solved through the
// opponent.
SolveOutcome SolveCells(const int cells[100], int side, SolveRoute route = SolveRoute::SOLVER);
// The number of empty squares of cells.
int EmptiesOf(const int cells[100]);
