// The opening book in memory: one record per known position, identified by a 64-bit code that is the same
// for all eight symmetric images of the position. The codes are drawn from the engine's generator seeded
// with 0 so that the codes stored in "book.bin" stay valid; records live in one growable array (a record's
// number never changes) with an open-addressing index keyed by the first code word.
#pragma once

#include <cstdint>

#include "othello/engine/core/board.h"

struct BookPosition {
    int32_t code1; // both code words are non-negative, except an absolute value of INT32_MIN
    int32_t code2;
    int16_t black_value; // value when Black chooses, Black's point of view
    int16_t white_value; // value when White chooses, Black's point of view
    int16_t alt_move;    // best move out of the book, a square of the normalised board
    int16_t alt_value;   // its value, Black's point of view
    uint16_t flags;
};

enum : int {
    BOOK_FLAG_BLACK_MOVES = 0x01,
    BOOK_FLAG_WHITE_MOVES = 0x02,
    BOOK_FLAG_WLD = 0x04,
    BOOK_FLAG_MARK = 0x08,
    BOOK_FLAG_EXACT = 0x10,
    BOOK_FLAG_LEARNED = 0x20,
};
constexpr int BOOK_DEPTH_SHIFT = 10;

constexpr int ALT_MOVE_NONE = -1;      // not searched yet
constexpr int ALT_MOVE_NOT_FOUND = -2; // searched: every move stays in the book

// The most records a book may hold; keeps the array and its index (two slots a record) inside int.
constexpr int BOOK_MAX_POSITIONS = 1 << 26;

constexpr int BOOK_ROW_PATTERNS = 6561; // 3^8

// The book in memory. One object, `book`, which lives with the process: the records (a growable array:
// a record's number never changes) and the open-addressing index over them, keyed by the first code word
// (its slots hold record numbers, -1 when empty); the code tables drawn from the generator seeded with 0,
// by half, row slot and pattern; and the eight board symmetries with their inverses. InitOpeningBook
// draws the tables and empties the store; the readers fill it.
struct BookStore {
    BookPosition* book_positions = nullptr;
    int book_position_count = 0;
    int book_position_capacity = 0;
    int32_t* book_index = nullptr;
    int book_index_size = 0;
    int32_t book_row_codes[2][8][BOOK_ROW_PATTERNS] = {};
    int symmetry_maps[8][100] = {};
    int inverse_maps[8][100] = {};
};

extern BookStore book;

void BuildSymmetryMaps();
void DrawBookCodes();

// The code of the global board and the symmetry whose normalised image gave it.
void BookPositionCode(int* code1, int* code2, int* symmetry);

// -1 when the index is empty; otherwise the slot holding the code or the empty slot where probing stopped.
int FindBookSlot(int code1, int code2);
// The number of the record with this code, or -1.
int FindBookPosition(int code1, int code2);
// The number of the record of the global board (or -1), with the symmetry of its code.
int LookUpBookPosition(int* symmetry);

void InsertIntoBookIndex(int n);
void RebuildBookIndex();
void ResizeBookIndex(int n);

void ReserveBookPositions(int n);
void GrowBookPositions();
int AddBookPosition(int code1, int code2, int flags);
void ClearBookPositions();

int BookDepth(int n);
void ClearBookDepth(int n);
void SetBookDepth(int n, int depth);

// A record's side to move: Black when its flags say so, else White.
inline int BookSideToMove(const BookPosition& position) {
    return (position.flags & BOOK_FLAG_BLACK_MOVES) ? SQ_BLACK : SQ_WHITE;
}

// True for the values an alt_move may hold: none, not found, or a playing square.
bool IsValidAltMove(int alt_move);

int AddDeviationBonus(int value, int side);
