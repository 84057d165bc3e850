// Line-code tables, filled once at engine set-up and read-only afterwards. The digit reversal walks a
// base-3 counter instead of dividing, so the table costs one pass over its 6561 codes.
#include "othello/engine/core/pattern.h"

#include "othello/engine/core/board.h"

const int powers_of_three[10] = {1, 3, 9, 27, 81, 243, 729, 2187, 6561, 19683};
int digit_reversal[LINE_CODE_COUNT];
int square_row[100];
int square_column[100];
BoardLineCodes line_codes;

namespace {

// Digit of a cell in row and column codes: black 1, white 2, empty and frame 0 (the evaluation patterns
// use the cell code itself instead).
int line_digit[4];

} // namespace

void BuildLineTables() {
    // 1. Digit reversal through an 8-digit base-3 counter, digit 0 counting first.
    int digits[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < LINE_CODE_COUNT; i++) {
        int reversed = 0;
        for (int k = 0; k < 8; k++) reversed += digits[k] * powers_of_three[7 - k];
        digit_reversal[i] = reversed;
        for (int k = 0; k < 8; k++) {
            if (++digits[k] < 3) break;
            digits[k] = 0;
        }
    }
    // 2. Row and column of every playing square.
    for (int row = 1; row <= 8; row++) {
        for (int column = 1; column <= 8; column++) {
            square_row[SquareOf(row, column)] = row - 1;
            square_column[SquareOf(row, column)] = column - 1;
        }
    }
    line_digit[SQ_BLACK] = 1;
    line_digit[SQ_WHITE] = 2;
}

void RowColumnCodes(const int* board) {
    for (int k = 0; k < 8; k++) line_codes.row_codes[k] = line_codes.column_codes[k] = 0;
    for (int row = 1; row <= 8; row++) {
        for (int column = 1; column <= 8; column++) {
            int square = SquareOf(row, column);
            int cell = board[square];
            int digit = cell == SQ_EMPTY ? 0 : line_digit[cell & 3];
            line_codes.row_codes[square_row[square]] += digit * powers_of_three[square_column[square]];
            line_codes.column_codes[square_column[square]] += digit * powers_of_three[square_row[square]];
        }
    }
}
