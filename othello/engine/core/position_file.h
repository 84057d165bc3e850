// The engine's position file: line 1 holds the 64 squares a1, b1, ..., h1, a2, ..., h8 ("X" or "*" a
// black disc, "O" or "0" a white disc, anything else an empty square; a shorter line leaves the rest
// empty), line 2 begins with "B" or "W" for the side to move. The reader only reads; what to do with a
// bad file (a fatal error in the engine, a message in a tool) is the caller's.
#pragma once

enum : int {
    POSITION_FILE_OK = 0,
    POSITION_FILE_CANNOT_OPEN = 1,
    POSITION_FILE_NO_SIDE = 2,      // the file ends before the side-to-move line
    POSITION_FILE_BAD_SIDE = 3,     // the side line begins with something other than "B" or "W"
    POSITION_FILE_CENTRE_EMPTY = 4, // (CheckPositionForEngine) a centre square is empty
    POSITION_FILE_CANNOT_READ = 5,  // opened, but reading failed (a folder, an I/O error)
    POSITION_FILE_SHORT_LINE = 6    // (CheckPositionForEngine) line 1 ends before e5, the last centre square
};

// Reads path into board_cells (100 cells: the frame SQ_BORDER, the squares SQ_BLACK / SQ_WHITE /
// SQ_EMPTY) and side (SQ_BLACK or SQ_WHITE). On POSITION_FILE_BAD_SIDE, bad_character gets the character
// found. Lines may be of any length and end in "\n" or "\r\n"; only their first characters count. When
// squares_given is not null it gets the number of squares line 1 gave (0-64).
int ReadPositionFile(const char* path, int board_cells[100], int* side, char* bad_character,
                     int* squares_given = nullptr);

// The engine handles only positions whose four centre squares are occupied: POSITION_FILE_CENTRE_EMPTY, or
// POSITION_FILE_SHORT_LINE when line 1 gave fewer squares than reach e5 (the 37th), so that the file's
// fault is its short line.
int CheckPositionForEngine(const int board_cells[100], int squares_given = 64);

// A short description of a result code ("cannot open the file", ...).
const char* PositionFileErrorText(int code);
