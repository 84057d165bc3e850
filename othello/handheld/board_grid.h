// The position as the front end holds it and hands it to the engine: 64 signed cells indexed 8 x column +
// row, with the engine interface's cell codes. The side to move is a cell code too.
#pragma once

#include <cstdint>

using BoardGrid = int8_t[64];

constexpr int CELL_EMPTY = 0;
constexpr int CELL_BLACK = 1;
constexpr int CELL_WHITE = 2;

inline int GridIndex(int x, int y) {
    return 8 * x + y;
}
