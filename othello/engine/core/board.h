// The engine's one position: a framed 10x10 board of cell codes (square = 10 * row + column, a1 = 11,
// h8 = 88) so every walk along a line stops at the frame without bounds checks, plus the per-ply arrays
// indexed by placed_count and the move generator that walks each ply's move-order list.
#pragma once

#include <cstdint>
#include <cstdio>

enum : int { SQ_BLACK = 0, SQ_EMPTY = 1, SQ_WHITE = 2, SQ_BORDER = 3 };
constexpr int PASS_MOVE = -1;

using Board = int[100];

constexpr int OpponentOf(int side) {
    return 2 - side;
}
constexpr int SquareOf(int row, int column) {
    return 10 * row + column;
}

// A set of squares on bitboards: upper holds rows 5-8 (a5 = bit 0), lower rows 1-4 (a1 = bit 0).
struct DiscMask {
    uint32_t upper;
    uint32_t lower;
};

extern Board board;
extern int placed_count;
extern int black_discs[62];
extern int white_discs[62];
extern int ply_moves[61][64];
extern int ply_move_count[61];
extern int scan_cursor[61];
extern int move_order[61][60];

extern const int DIRECTION_STEPS[8];
extern const int direction_masks[100];
extern const int direction_class[100];
extern int direction_lists[100][9];
extern int* direction_list_of[100];

void InitMoveTables();
int DirectionCaptures(const int* cell, int step, int side, int opponent);
int CapturesAny(const int* board, int square, int side, int opponent);
int MoveIsLegal(int square, int side);
int ValidateMove(int value, int side);
void ResetMoveCursor();
int NextLegalMove(int side);
void ListLegalMoves(int side);
int CountMoves(int side, int empties);
int GameInProgress();
int DiscsOfColour(int colour);
int PromptForMove(int side);
// PromptForMove reading from in and prompting on out; returns PASS_MOVE at the end of the input.
int PromptForMoveFrom(int side, FILE* in, FILE* out);

// Fills move_order for every ply with the 60 non-centre squares in a1, b1, ..., h8 order (done at program
// start; the search support re-orders the lists later).
void SetNaturalMoveOrder();
// Loads a position from 64 characters, a1 b1 ... h1 a2 ... h8: 'X' 'x' '*' 'B' 'b' black, 'O' 'o' 'W' 'w'
// white, '-' '.' '_' empty. Sets board (with its frame), placed_count and black_discs / white_discs at
// placed_count. Returns 0 and changes nothing for a bad text or an empty centre square. The hash and the
// undo stack are the caller's (ComputePositionHash, ResetUndoStack).
int LoadBoardText(const char* text);

// The text form of a square ("c4"), written into out (at least 3 bytes).
void SquareText(int square, char* out);
