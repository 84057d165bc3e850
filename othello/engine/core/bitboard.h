// Small bit-set helpers shared by the bitboard code: counting and reversing bits, a side's two masks
// from the framed board, and the one-square masks.
#pragma once

#include <cstdint>

#include "othello/engine/core/board.h"

// One mask per square with only its bit, built once at the engine set-up and read-only after.
extern DiscMask single_square_masks[100];

int CountMaskBits(uint32_t a, uint32_t b);
uint32_t ReverseBits32(uint32_t word);
void BoardToMasks(const int* board, int side, DiscMask* own, DiscMask* opponent);
void BuildSingleSquareMasks();
