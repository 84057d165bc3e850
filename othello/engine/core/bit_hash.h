// The change of the 64-bit position hash that a set of squares makes, from one code per square (bit k
// = square k, a1 = bit 0): the XOR of their codes. A move changes the hash by its square's colour code
// and the flip codes of the discs it turns, so with the turned discs as a set the change is found
// without walking the board. A move turns a handful of discs, so one step per disc beats tables by byte.
#pragma once

#include <cstdint>

namespace bit_hash {

inline uint64_t XorOfCodes(uint64_t set, const uint64_t codes[64]) {
    uint64_t change = 0;
    for (; set != 0; set &= set - 1) change ^= codes[__builtin_ctzll(set)];
    return change;
}

} // namespace bit_hash
