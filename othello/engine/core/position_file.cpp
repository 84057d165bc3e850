// The position-file reader reads byte by byte so that no line length, missing line or stray byte (a NUL,
// a carriage return, binary data) can leave a square or the side undefined: line 1 is consumed to its
// end whatever its length, so line 2 is always the file's second line. A UTF-8 byte-order mark at the
// start is not part of the squares.
#include "othello/engine/core/position_file.h"

#include <cstdio>
#include <initializer_list>

#include "othello/engine/core/board.h"

int ReadPositionFile(const char* path, int board_cells[100], int* side, char* bad_character,
                     int* squares_given) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return POSITION_FILE_CANNOT_OPEN;
    for (int i = 0; i < 100; ++i) board_cells[i] = SQ_BORDER;
    for (int row = 1; row <= 8; ++row)
        for (int column = 1; column <= 8; ++column) board_cells[10 * row + column] = SQ_EMPTY;
    // Line 1: the squares, after a UTF-8 byte-order mark if an editor put one first. Bytes that only
    // begin like the mark are squares like any other.
    int k = 0;
    auto take_square = [&](int c) {
        if (k >= 64) return;
        const int square = 10 * (k / 8 + 1) + k % 8 + 1;
        if (c == 'X' || c == '*')
            board_cells[square] = SQ_BLACK;
        else if (c == 'O' || c == '0')
            board_cells[square] = SQ_WHITE;
        ++k;
    };
    static const int kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};
    int c = std::fgetc(file);
    int marked = 0;
    while (marked < 3 && c == kByteOrderMark[marked]) {
        ++marked;
        c = std::fgetc(file);
    }
    if (marked < 3)
        for (int i = 0; i < marked; ++i) take_square(kByteOrderMark[i]);
    for (; c != EOF && c != '\n'; c = std::fgetc(file)) take_square(c);
    if (squares_given) *squares_given = k;
    // Line 2: the side to move.
    c = c == EOF ? EOF : std::fgetc(file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return POSITION_FILE_CANNOT_READ;
    if (c == EOF) return POSITION_FILE_NO_SIDE;
    if (c == 'B')
        *side = SQ_BLACK;
    else if (c == 'W')
        *side = SQ_WHITE;
    else {
        *bad_character = static_cast<char>(c);
        return POSITION_FILE_BAD_SIDE;
    }
    return POSITION_FILE_OK;
}

int CheckPositionForEngine(const int board_cells[100], int squares_given) {
    constexpr int SQUARES_TO_E5 = 37;
    for (int square : {44, 45, 54, 55})
        if (board_cells[square] == SQ_EMPTY)
            return squares_given < SQUARES_TO_E5 ? POSITION_FILE_SHORT_LINE : POSITION_FILE_CENTRE_EMPTY;
    return POSITION_FILE_OK;
}

const char* PositionFileErrorText(int code) {
    switch (code) {
    case POSITION_FILE_OK:
        return "no error";
    case POSITION_FILE_CANNOT_OPEN:
        return "cannot open the position file";
    case POSITION_FILE_NO_SIDE:
        return "the position file has no side-to-move line";
    case POSITION_FILE_BAD_SIDE:
        return "the side to move is neither 'B' nor 'W'";
    case POSITION_FILE_CENTRE_EMPTY:
        return "a centre square (d4, e4, d5, e5) is empty";
    case POSITION_FILE_CANNOT_READ:
        return "cannot read the position file";
    case POSITION_FILE_SHORT_LINE:
        return "line 1 is short: it ends before e5, so a centre square is empty";
    default:
        return "unknown position file error";
    }
}
