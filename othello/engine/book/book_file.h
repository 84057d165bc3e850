// Reading and writing the opening book: the binary form ("book.bin", read at every engine start) and a
// text form with the same content. A book is read whole and checked before it replaces the one in
// memory, and written to a temporary file that is renamed over the old one, so neither a damaged file
// nor a failed write leaves half a book anywhere.
#pragma once

#include "othello/engine/book/book.h"

constexpr int BOOK_MAGIC1 = 2718;
constexpr int BOOK_MAGIC2 = 2818;
constexpr int BOOK_RECORD_BYTES = 18;
constexpr int BOOK_HEADER_BYTES = 8;
// The most records a book file may announce (the reader reserves 1000 records more).
constexpr int BOOK_FILE_MAX_POSITIONS = BOOK_MAX_POSITIONS - 1000;

void ReadBookBinary(const char* path);
void ReadBookText(const char* path);
void WriteBookBinary(const char* path);
void WriteBookText(const char* path);

// True when a record read from a file can be used: its codes are the magnitudes the code function makes
// and its alt_move is none, not found or a playing square.
bool IsUsableBookRecord(const BookPosition& position);
