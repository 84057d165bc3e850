// Bitboard primitives.
#include "othello/engine/core/bitboard.h"

// Indexed by framed square; BuildSingleSquareMasks never writes the frame entries, so they keep
// the zero of static storage.
DiscMask single_square_masks[100];

// Each pass clears the lowest set bit, so each loop runs once per set bit, and the result counts
// the bits of both halves together.
int CountMaskBits(uint32_t a, uint32_t b) {
    int count = 0;
    for (; a != 0; a &= a - 1) ++count;
    for (; b != 0; b &= b - 1) ++count;
    return count;
}

// Swaps ever larger blocks (single bits, pairs, nibbles, bytes, then the two halves), so bit i
// ends at bit 31 - i: 0x1 becomes 0x80000000.
uint32_t ReverseBits32(uint32_t word) {
    word = ((word & 0x55555555u) << 1) | ((word & 0xAAAAAAAAu) >> 1);
    word = ((word & 0x33333333u) << 2) | ((word & 0xCCCCCCCCu) >> 2);
    word = ((word & 0x0F0F0F0Fu) << 4) | ((word & 0xF0F0F0F0u) >> 4);
    word = ((word & 0x00FF00FFu) << 8) | ((word & 0xFF00FF00u) >> 8);
    return (word << 16) | (word >> 16);
}

void BoardToMasks(const int* board_cells, int side, DiscMask* own, DiscMask* opponent) {
    int other = OpponentOf(side);
    uint32_t own_word = 0, opponent_word = 0;
    for (int row = 1; row <= 4; ++row) {
        for (int column = 1; column <= 8; ++column) {
            // Bit within the half: a1 is bit 0 and h4 is bit 31. Cells of neither colour, such as
            // empty ones, go in neither mask.
            uint32_t bit = 1u << (8 * (row - 1) + column - 1);
            int cell = board_cells[10 * row + column];
            if (cell == side)
                own_word |= bit;
            else if (cell == other)
                opponent_word |= bit;
        }
    }
    own->lower = own_word;
    opponent->lower = opponent_word;
    own_word = opponent_word = 0;
    for (int row = 5; row <= 8; ++row) {
        for (int column = 1; column <= 8; ++column) {
            uint32_t bit = 1u << (8 * (row - 5) + column - 1);
            int cell = board_cells[10 * row + column];
            if (cell == side)
                own_word |= bit;
            else if (cell == other)
                opponent_word |= bit;
        }
    }
    own->upper = own_word;
    opponent->upper = opponent_word;
}

void BuildSingleSquareMasks() {
    for (int row = 1; row <= 8; ++row) {
        for (int column = 1; column <= 8; ++column) {
            int k = 8 * (row - 1) + column - 1;
            DiscMask& mask = single_square_masks[10 * row + column];
            // Bits 0 to 31 are rows 1-4, which go in lower, the second field of DiscMask: h4 is
            // lower bit 31 and a5 is upper bit 0.
            if (k < 32)
                mask = DiscMask{0, 1u << k};
            else
                mask = DiscMask{1u << (k - 32), 0};
        }
    }
}
