// The position as the front end holds it and hands it to the engine: 64 signed cells indexed 8 x column +
// row, with the engine interface's cell codes (BoardGrid, CELL_EMPTY, CELL_BLACK, CELL_WHITE come from
// engine.h, so the view and the worker speak of one type). The side to move is a cell code too.
#pragma once

#include "othello/engine/engine.h"

inline int GridIndex(int x, int y) {
    return 8 * x + y;
}
