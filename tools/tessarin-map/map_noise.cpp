// Value noise interpolates hashed lattice values with a smooth step; the lattice cell and the fraction
// are found with a floor division, so negative coordinates (a coast's wobble reaching past the world's
// edge) continue the same field.
#include "tools/tessarin-map/map_noise.h"

#include <cassert>

namespace {

int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

int Lattice(uint32_t seed, int gx, int gy) {
    return static_cast<int>(HashPoint(seed, gx, gy) >> 16);
}

} // namespace

uint32_t HashPoint(uint32_t seed, int32_t a, int32_t b) {
    uint64_t z = (static_cast<uint64_t>(seed) << 32) ^
                 (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 16) ^
                 static_cast<uint64_t>(static_cast<uint32_t>(b)) * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

int64_t SmoothStep(int64_t t) {
    assert(t >= 0 && t <= NOISE_ONE);
    return t * t / NOISE_ONE * (3 * NOISE_ONE - 2 * t) / NOISE_ONE;
}

int ValueNoise(uint32_t seed, int x, int y, int cell) {
    assert(cell >= 1);
    const int gx = FloorDiv(x, cell), gy = FloorDiv(y, cell);
    const int64_t sx = SmoothStep(static_cast<int64_t>(x - gx * cell) * NOISE_ONE / cell);
    const int64_t sy = SmoothStep(static_cast<int64_t>(y - gy * cell) * NOISE_ONE / cell);
    const int64_t v00 = Lattice(seed, gx, gy), v10 = Lattice(seed, gx + 1, gy);
    const int64_t v01 = Lattice(seed, gx, gy + 1), v11 = Lattice(seed, gx + 1, gy + 1);
    const int64_t top = v00 + (v10 - v00) * sx / NOISE_ONE;
    const int64_t bottom = v01 + (v11 - v01) * sx / NOISE_ONE;
    const int64_t v = top + (bottom - top) * sy / NOISE_ONE;
    assert(v >= 0 && v < NOISE_ONE);
    return static_cast<int>(v);
}

int FractalNoise(uint32_t seed, int x, int y, int cell, int octaves) {
    int64_t sum = 0, weight = 0;
    int w = 256;
    for (int o = 0; o < octaves && cell >= 1; ++o) {
        sum += static_cast<int64_t>(ValueNoise(seed + 0x51ED27u * static_cast<uint32_t>(o), x, y, cell)) * w;
        weight += w;
        w /= 2;
        cell /= 2;
    }
    return weight ? static_cast<int>(sum / weight) : NOISE_ONE / 2;
}

uint32_t IntegerSqrt(uint64_t v) {
    // Bit by bit, from the highest even bit down.
    uint64_t result = 0, bit = 1ull << 62;
    while (bit > v) bit >>= 2;
    while (bit) {
        if (v >= result + bit) {
            v -= result + bit;
            result = (result >> 1) + bit;
        } else {
            result >>= 1;
        }
        bit >>= 2;
    }
    return static_cast<uint32_t>(result);
}
