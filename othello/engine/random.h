// The engine's one additive lagged-Fibonacci generator. Its sequence after a seed is reproduced bit for
// bit in unsigned 32-bit arithmetic: the opening book's position codes are drawn from it right after
// seeding with 0, and "book.bin" stores them.
#pragma once

#include <cstddef>
#include <cstdint>

void SeedRandom(uint32_t seed);
int NextRandom();
// Switch to a caller-supplied state array (its size in bytes picks the generator type) or back to a
// saved one; both return or take the tag word of the array being left.
uint32_t* InitRandomState(uint32_t seed, uint32_t* buffer, size_t size);
uint32_t* SetRandomState(uint32_t* buffer);
