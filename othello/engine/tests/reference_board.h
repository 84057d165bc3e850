// An independent, deliberately plain Othello rules model (8x8 array, bounds checks, no frame) that the
// engine's move generation, flipping and perft are checked against.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "othello/engine/core/board.h"

namespace reference {

struct Position {
    std::array<int, 64> cells{}; // index 8 * (row - 1) + (column - 1); SQ_BLACK / SQ_EMPTY / SQ_WHITE
};

inline Position FromEngineBoard() {
    Position position;
    for (int k = 0; k < 64; ++k) position.cells[k] = pos.board[10 * (k / 8 + 1) + k % 8 + 1];
    return position;
}

// Flips made by side playing index k (0 when the move captures nothing); applies them when apply is set.
inline int Play(Position* position, int k, int side, bool apply) {
    static const int dr[8] = {0, 0, 1, -1, 1, -1, 1, -1};
    static const int dc[8] = {1, -1, -1, 1, 0, 0, 1, -1};
    int opponent = 2 - side;
    int row = k / 8, column = k % 8;
    int total = 0;
    for (int d = 0; d < 8; ++d) {
        int r = row + dr[d], c = column + dc[d], run = 0;
        while (r >= 0 && r < 8 && c >= 0 && c < 8 && position->cells[8 * r + c] == opponent) {
            r += dr[d];
            c += dc[d];
            ++run;
        }
        if (run == 0 || r < 0 || r >= 8 || c < 0 || c >= 8 || position->cells[8 * r + c] != side) continue;
        total += run;
        if (apply) {
            for (int i = 1; i <= run; ++i) position->cells[8 * (row + i * dr[d]) + column + i * dc[d]] = side;
        }
    }
    if (apply && total > 0) position->cells[k] = side;
    return total;
}

inline int CountLegal(Position position, int side) {
    int count = 0;
    for (int k = 0; k < 64; ++k) {
        if (position.cells[k] == SQ_EMPTY && Play(&position, k, side, false) > 0) ++count;
    }
    return count;
}

inline uint64_t Perft(const Position& position, int side, int depth) {
    if (depth == 0) return 1;
    uint64_t leaves = 0;
    bool moved = false;
    for (int k = 0; k < 64; ++k) {
        if (position.cells[k] != SQ_EMPTY) continue;
        Position next = position;
        if (Play(&next, k, side, true) > 0) {
            moved = true;
            leaves += Perft(next, 2 - side, depth - 1);
        }
    }
    if (moved) return leaves;
    if (CountLegal(position, 2 - side) == 0) return 1; // finished game: one leaf
    return Perft(position, 2 - side, depth - 1);       // a pass is one ply
}

} // namespace reference
