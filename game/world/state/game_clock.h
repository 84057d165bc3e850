// The game's clock: milliseconds as a wrapping 32-bit count, taken from the platform layer's tick count
// (which headless tests drive). Differences are taken in unsigned arithmetic so that they stay right across
// the wrap.
#pragma once

#include <cstdint>

uint32_t GameTicks();
// GameTicks() - since, right across the wrap.
inline uint32_t TicksSince(uint32_t since) {
    return GameTicks() - since;
}
