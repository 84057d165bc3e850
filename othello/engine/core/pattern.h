// Base-3 codes of lines of squares. The evaluation patterns, the opening book's position codes and the
// stability tables all describe a line by one base-3 digit per square (digit 0 least significant), so
// the powers of three, the digit reversal of an 8-square code and the row and column of each square are
// built once here and shared. RowColumnCodes recodes the 16 rows and columns of a board for the book.
#pragma once

constexpr int LINE_CODE_COUNT = 6561; // 3^8 codes of an 8-square line

// The line tables: built once by BuildLineTables at the engine set-up, read-only after.
// 3^0 .. 3^9.
extern const int powers_of_three[10];
// The same eight digits in the opposite order; an involution on 0 .. 6560.
extern int digit_reversal[LINE_CODE_COUNT];
// Row - 1 and column - 1 (0 .. 7) of every playing square; 0 on the frame.
extern int square_row[100];
extern int square_column[100];
// The codes of the board of the last RowColumnCodes call, which overwrites them all: row r has column a as
// its lowest digit, column c has row 1 as its lowest digit. One object, `line_codes`, all 0 at the start.
struct BoardLineCodes {
    int row_codes[8] = {};
    int column_codes[8] = {};
};

extern BoardLineCodes line_codes;

void BuildLineTables();
void RowColumnCodes(const int* board);
