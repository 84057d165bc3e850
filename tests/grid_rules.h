// The rules of play written once more, apart from the engine's and the front end's, so that tests can
// check either against them: a plain ray walk over a grid of 64 cells indexed 8 * x + y (x the column),
// with the CELL_* values of engine.h.
#pragma once

#include <cstdint>

#include "othello/engine/engine.h"

namespace grid_rules {

// The number of discs side's move at (x, y) turns: 0 for a square off the board or taken, or a move
// that turns nothing. When out is given (it may be cells itself) and the move turns discs, out gets the
// placed disc and the turned ones; otherwise out is left as it was.
inline int Flips(const int8_t* cells, int side, int x, int y, int8_t* out) {
    if (x < 0 || x > 7 || y < 0 || y > 7 || cells[8 * x + y] != CELL_EMPTY) return 0;
    const int other = side == CELL_BLACK ? CELL_WHITE : CELL_BLACK;
    int total = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            if (!dx && !dy) continue;
            int n = 0, cx = x + dx, cy = y + dy;
            while (cx >= 0 && cx < 8 && cy >= 0 && cy < 8 && cells[8 * cx + cy] == other)
                cx += dx, cy += dy, ++n;
            if (n == 0 || cx < 0 || cx > 7 || cy < 0 || cy > 7 || cells[8 * cx + cy] != side) continue;
            total += n;
            if (out != nullptr)
                for (int i = 0; i <= n; ++i) out[8 * (x + i * dx) + y + i * dy] = static_cast<int8_t>(side);
        }
    return total;
}

} // namespace grid_rules
