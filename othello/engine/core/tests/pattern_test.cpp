// Line codes: the digit reversal and the row and column codes of boards with known codes.
#include <gtest/gtest.h>

#include "othello/engine/core/board.h"
#include "othello/engine/core/pattern.h"
#include "othello/engine/tests/test_support.h"

namespace {

// Every test reads digit_reversal, square_row and square_column, which BuildLineTables fills.
class PatternTest : public ::testing::Test {
protected:
    void SetUp() override { BuildLineTables(); }
};

// digit_reversal reverses the eight base-3 digits of a line code. 1 becomes 3^7 = 2187. 3280 (all
// ones) and 6560 (all twos) read the same both ways. Reversing twice must give the original code
// back. A palindrome is fixed by its first four digits, so 3^4 = 81 codes map to themselves.
TEST_F(PatternTest, DigitReversal) {
    EXPECT_EQ(digit_reversal[0], 0);
    EXPECT_EQ(digit_reversal[1], 2187);
    EXPECT_EQ(digit_reversal[2187], 1);
    EXPECT_EQ(digit_reversal[3280], 3280);
    EXPECT_EQ(digit_reversal[6560], 6560);
    EXPECT_EQ(digit_reversal[2 + 3 * 1], 2187 * 2 + 729 * 1);
    int palindromes = 0;
    for (int i = 0; i < LINE_CODE_COUNT; i++) {
        ASSERT_EQ(digit_reversal[digit_reversal[i]], i) << i;
        palindromes += digit_reversal[i] == i;
    }
    EXPECT_EQ(palindromes, 81);
}

// Rows and columns are zero-based, taken from the tens and units digits minus one. For example 43
// gives row 3 and column 2.
TEST_F(PatternTest, SquareRowsAndColumns) {
    EXPECT_EQ(square_row[11], 0);
    EXPECT_EQ(square_column[11], 0);
    EXPECT_EQ(square_row[18], 0);
    EXPECT_EQ(square_column[18], 7);
    EXPECT_EQ(square_row[81], 7);
    EXPECT_EQ(square_column[81], 0);
    EXPECT_EQ(square_row[43], 3);
    EXPECT_EQ(square_column[43], 2);
}

// Each case: a 64-character position (the centre four are given) and the codes it must have.
struct CodeCase {
    const char* name;
    const char* position;
    int row;
    int row_code;
    int column;
    int column_code;
};

TEST_F(PatternTest, RowAndColumnCodes) {
    // Square c of a line weighs 3^c, with black 1, white 2 and empty 0. In the start case row 3
    // has white at d (2 * 27) and black at e (1 * 81). In the h1 case, white weighs 2 * 2187 =
    // 4374 in row 0 but only 2 in column 7.
    const CodeCase cases[] = {
        {"start", test_support::START_POSITION, 3, 2 * 27 + 1 * 81, 3, 2 * 27 + 1 * 81},
        {"start row 5", test_support::START_POSITION, 4, 1 * 27 + 2 * 81, 4, 1 * 27 + 2 * 81},
        {"black a1", "X--------------------------OX------XO---------------------------", 0, 1, 0, 1},
        {"white h1", "-------O-------------------OX------XO---------------------------", 0, 4374, 7, 2},
        {"black row 1", "XXXXXXXX-------------------OX------XO---------------------------", 0, 3280, 0, 1},
        {"white row 8", "---------------------------OX------XO-------------------OOOOOOOO", 7, 6560, 7,
         2 * 2187},
        {"empty row 2", test_support::START_POSITION, 1, 0, 0, 0},
    };
    for (const CodeCase& c : cases) {
        // LoadBoardText returns 1 on success, and the codes are then taken from pos.board.
        ASSERT_EQ(LoadBoardText(c.position), 1) << c.name;
        RowColumnCodes(pos.board);
        EXPECT_EQ(line_codes.row_codes[c.row], c.row_code) << c.name;
        EXPECT_EQ(line_codes.column_codes[c.column], c.column_code) << c.name;
    }
}

TEST_F(PatternTest, CodesAreRecomputedFromScratch) {
    // A board whose playing squares are all empty gives 0 everywhere, whatever the previous board gave.
    ASSERT_EQ(LoadBoardText("XXXXXXXX-------------------OX------XO---------------------------"), 1);
    RowColumnCodes(pos.board);
    Board empty;
    for (int s = 0; s < 100; s++)
        empty[s] = s / 10 >= 1 && s / 10 <= 8 && s % 10 >= 1 && s % 10 <= 8 ? SQ_EMPTY : SQ_BORDER;
    RowColumnCodes(empty);
    for (int k = 0; k < 8; k++) {
        EXPECT_EQ(line_codes.row_codes[k], 0);
        EXPECT_EQ(line_codes.column_codes[k], 0);
    }
}

TEST_F(PatternTest, ReversedRowIsMirroredBoardRow) {
    // The book derives the codes of mirrored boards through digit_reversal: check that on a full row.
    const char* position = "XO-OX-XX-O-X---O-X--O-XOX-XOX------XOO---O--X-OX-----OX-XOO-XO-X";
    ASSERT_EQ(LoadBoardText(position), 1);
    RowColumnCodes(pos.board);
    int codes[8];
    for (int r = 0; r < 8; r++) codes[r] = line_codes.row_codes[r];
    char mirrored[65];
    // Each character of the mirrored text comes from the same row at column 7 - c.
    for (int k = 0; k < 64; k++) mirrored[k] = position[(k / 8) * 8 + 7 - k % 8];
    mirrored[64] = 0;
    ASSERT_EQ(LoadBoardText(mirrored), 1);
    RowColumnCodes(pos.board);
    // A mirrored row must code to the digit reversal of the original row's code.
    for (int r = 0; r < 8; r++) EXPECT_EQ(line_codes.row_codes[r], digit_reversal[codes[r]]) << r;
}

} // namespace
