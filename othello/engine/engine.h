// The engine's front door: the Engine object the front end creates on its worker thread, the records
// through which a position goes in and evaluations come out, and the few operations the front end calls.
// Everything behind them (board, searches, book, tables) is engine state shared by the whole process, so
// only one Engine exists at a time. Every operation runs on the thread that made the Engine, except
// RequestAbort, which another thread may call at any time.
#pragma once

#include <cstdint>

#include "othello/engine/core/exchange.h"

// A position: 64 cells indexed 8 * x + y, x the column 0-7 (file 'a' + x), y the row 0-7 (rank 1 + y).
using BoardGrid = int8_t[64];
enum : int8_t { CELL_EMPTY = 0, CELL_BLACK = 1, CELL_WHITE = 2 };

// The strength setting.
struct SearchLevel {
    int midgame_depth; // plies
    int exact_empties; // solve for the exact margin with at most this many empty squares
    int wld_empties;   // solve for win/loss/draw with at most this many empty squares
    uint8_t use_book;  // consult the opening book and the opening tree
};

struct BestMove {
    int row;         // y 0-7; -1 on a pass
    int col;         // x 0-7; -1 on a pass
    uint8_t is_pass; // 1 when the side to move has no legal move
};

struct Engine {
    int midgame_depth;
    int exact_empties;
    int wld_empties;
    uint8_t use_book;
    AbortRequestFlag abort_requested; // the one datum another thread writes

    // Reads "book.bin" and "coeffs2.bin" from the program's folder and builds every engine table; a
    // missing or damaged file ends the program with a fatal error.
    Engine();
    // The same with the data files in data_folder (ending with its separator; empty for the working
    // folder), for tools and tests.
    explicit Engine(const char* data_folder);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    int SetLevel(int depth, int exact, int wld, BookUse book);
    void GetLevel(int* depth, int* exact, int* wld, int* book) const;
    // The move for side (CELL_BLACK or CELL_WHITE) in grid at the current level, with its evaluation.
    // A stopped computation still returns a legal move; its evaluation is then that of the last finished
    // search, or KIND_NONE.
    BestMove ComputeBestMove(const BoardGrid grid, MoveEvaluation* evaluation, int8_t side);
    // Evaluates every legal move of side, calling callback on this thread whenever the depth or kind of a
    // square's evaluation changes, and once more at the end.
    void EvaluateAllMoves(const BoardGrid grid, int8_t side, MoveEvaluationCallback callback, int user_data);
    void NewGame();
    // Asks the running computation to stop at its next poll; safe from any thread.
    void RequestAbort();
};

// Engine cell code to the board's: empty, black, white; any other code is an internal error that ends
// the program (exit status 1).
int TranslateColor(int8_t code);
// The grid into the engine's board, with placed_count. A grid with an empty centre square, a code other
// than the three cell codes, or fewer than four discs is an internal error that ends the program.
void LoadBoard(const BoardGrid grid);
// Called by the book builder before and after it adds a game; does nothing.
enum class BookHookStage { BEFORE_GAME_ADDED, AFTER_GAME_ADDED };
void BookGameAddedHook(BookHookStage stage);
