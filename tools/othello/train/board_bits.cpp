// Both directions walk the 64 squares once; the frame is rewritten every time so a board from any
// source comes out whole.
#include "tools/othello/train/board_bits.h"

#include "othello/engine/core/board.h"

void CellsToBits(const int* cells, uint64_t* black, uint64_t* white) {
    *black = *white = 0;
    for (int bit = 0; bit < 64; bit++) {
        const int cell = cells[SquareOfBit(bit)];
        if (cell == SQ_BLACK) *black |= uint64_t{1} << bit;
        if (cell == SQ_WHITE) *white |= uint64_t{1} << bit;
    }
}

void BitsToCells(uint64_t black, uint64_t white, int* cells) {
    for (int i = 0; i < 100; i++) cells[i] = SQ_BORDER;
    for (int bit = 0; bit < 64; bit++) {
        const uint64_t mask = uint64_t{1} << bit;
        cells[SquareOfBit(bit)] = (black & mask) ? SQ_BLACK : (white & mask) ? SQ_WHITE : SQ_EMPTY;
    }
}
