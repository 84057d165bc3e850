// The training tools hold positions as two 64-bit sets (a1 = bit 0, b1 = bit 1, ..., h8 = bit 63) and
// hand them to the engine and the replay stepper as framed boards of cell codes (10 x row + column).
#pragma once

#include <cstdint>

// The board square (11 .. 88) of a bit, and back.
inline int SquareOfBit(int bit) {
    return 10 * (bit / 8 + 1) + bit % 8 + 1;
}

// The black and white discs of a framed board.
void CellsToBits(const int* cells, uint64_t* black, uint64_t* white);
// A framed board (all 100 cells: frame, discs, empty squares) from the two sets.
void BitsToCells(uint64_t black, uint64_t white, int* cells);
