// Base-3 codes of lines of squares. The evaluation patterns, the opening book's position codes and the
// stability tables all describe a line by one base-3 digit per square (digit 0 least significant), so
// the powers of three, the digit reversal of an 8-square code and the row and column of each square are
// built once here and shared. RowColumnCodes recodes the 16 rows and columns of a board for the book.
#pragma once

constexpr int LINE_CODE_COUNT = 6561; // 3^8 codes of an 8-square line

// 3^0 .. 3^9.
extern const int powers_of_three[10];
// The same eight digits in the opposite order; an involution on 0 .. 6560.
extern int digit_reversal[LINE_CODE_COUNT];
// Row - 1 and column - 1 (0 .. 7) of every playing square; 0 on the frame.
extern int square_row[100];
extern int square_column[100];
// Digit of a cell in row and column codes: black 1, white 2, empty and frame 0 (the evaluation patterns
// use the cell code itself instead).
extern int line_digit[4];
// Codes of the board of the last RowColumnCodes call: row r has column a as its lowest digit, column c
// has row 1 as its lowest digit.
extern int row_codes[8];
extern int column_codes[8];

void BuildLineTables();
void RowColumnCodes(const int* board);
