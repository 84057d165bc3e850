// The engine's one additive lagged-Fibonacci generator. Its sequence after a seed is reproduced bit for
// bit in unsigned 32-bit arithmetic: the opening book's position codes are drawn from it right after
// seeding with 0, and "book.bin" stores them.
#pragma once

#include <cstddef>
#include <cstdint>

void SeedRandom(uint32_t seed);
int NextRandom();
// Switch to a caller-supplied state array (its size in bytes picks the generator type: below 8 refused,
// returning null; 8-31 type 0, 32-63 type 1, 64-127 type 2, 128-255 type 3, 256 and more type 4) or back to
// a saved one. Word 0 of every array is its tag (type, or type + 5 x rear position), written when the
// generator leaves it; both return the array being left (its tag word first).
uint32_t* InitRandomState(uint32_t seed, uint32_t* buffer, size_t size);
uint32_t* SetRandomState(uint32_t* buffer);
