// Games as SGF files. Saving writes our fixed Othello header and one node per move; loading reads a file's
// main-line moves with the SGF reader and replays them with the view's own rules, so passes and colours
// come from the replay rather than from the file. A save goes through a temporary file that replaces the
// old one only when every write succeeded; a load replaces the game in play only when the whole file
// replays, else the game is kept and one message says why.
#pragma once

#include "othello/handheld/board_view.h"

// The file a game is written as, up to its moves.
constexpr const char* SGF_HEADER = "(;GM[2]FF[4]\nSZ[8]\nAB[e4][d5]\nAW[d4][e5]\nPL[B]\nAP[CERavik:1.0]\n";

// False when the file could not be written whole; the old file at path (if any) is then untouched.
bool WriteSgfFile(const MoveList& moves, const wchar_t* path);

enum SgfReadResult {
    SGF_READ_OK = 0,
    SGF_READ_NO_FILE = 1, // the file cannot be opened
    SGF_READ_CORRUPT = 2, // no game tree, or some main-line move is not a square from A1 to H8 (letter in
                          // either case)
};
// The main line's moves, at most 60, in file order, with color 0 (the replay gives the colours).
SgfReadResult ReadSgfFile(MoveList* moves, const wchar_t* path);

// Loads a game into the view. The file's moves are replayed on a board of their own first: only a game
// that replays whole replaces the one in play (through the view's own replay, which rebuilds the board and
// the colours, and shows "Game Over" for a finished game); otherwise the game in play is kept and one box
// says why: the path with ": File Not Found.", "SGF File Corrupt." for a file without a game tree or a move
// off the board, or the path
// with ": The loaded game is invalid." for an illegal move. True when the game was replaced.
bool LoadGame(BoardView* view, const wchar_t* path);
