// Drawing the board view into a device context: 100 tile bitmaps (the wooden frame with letters and digits
// around 64 green squares showing discs, the last move and the legal moves, or in practice mode the engine's
// value of each legal move), a frame line around them, the disc counts below and the status line with the
// engine's evaluation. Also the front end's legality test, which the view's rules use too.
//
// Layout: a 10 x 10 grid of cells from (board_origin, board_origin): columns and rows 0 and 9 are 16 pixels
// wide (high), the others 24. Square (x, y) is cell (y + 1, x + 1); x runs A-H from left to right and y
// 1-8 from top to bottom.
#pragma once

#include <cstddef>

#include "othello/handheld/board_view.h"

struct CellSize {
    int width;
    int height;
};

// The value text of an evaluation ("-0.3", "12", "Win", "Forced", ...) and its length; 0 and an empty text
// for a kind that has none. The buffer takes at least EVALUATION_TEXT_SIZE characters.
constexpr size_t EVALUATION_TEXT_SIZE = 16;
int FormatEvaluation(const MoveEvaluation& evaluation, wchar_t* text);

// True when a disc of the side to move placed on (x, y) would turn at least one line of opponent discs.
// The square itself is not looked at.
bool CanPlaceDisc(const BoardView& view, int x, int y);
// Tiles 1-42 (bitmap 122 + k).
int SquareTile(const BoardView& view, int x, int y);
int CellTile(const BoardView& view, int r, int c, CellSize* size);

// Draws cell (r, c) at (left, top) with the tile bitmaps selected into tiles (a memory context of the
// caller's; null: one of its own).
CellSize DrawCell(const BoardView& view, HDC dc, int c, int r, int left, int top, HDC tiles = nullptr);
void DrawSquareValue(const BoardView& view, HDC dc, int x, int y, const RECT& rect);
void DrawCountText(HDC dc, int count, int x, int y);
void DrawDiscCounts(const BoardView& view, HDC dc, int bottom);
void DrawBoardFrame(const BoardView& view, HDC dc);
void DrawStatusLine(const BoardView& view, HDC dc, int bottom);
void PaintView(const BoardView& view, HDC dc);
// Paints through the window's own device context (the view never invalidates its window).
void RepaintView(const BoardView& view, HWND window);

// Tile numbers the drawing and its tests speak of.
constexpr int TILE_BLACK = 1;
constexpr int TILE_BLACK_LAST = 2;
constexpr int TILE_LEGAL = 3;
constexpr int TILE_EMPTY = 31;
constexpr int TILE_WHITE_LAST = 32;
constexpr int TILE_WHITE = 33;
