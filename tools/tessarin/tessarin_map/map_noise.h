// Randomness for the map maker, in integers only: a seeded SplitMix64 stream for the seeds of the
// layers, a hash of a lattice point for noise and dithering, and smooth value noise. No floating point
// and no library distributions, so a seed gives the same bytes on every compiler and machine.
#pragma once

#include <cstdint>

// SplitMix64: small, fast and good enough for choosing layer seeds.
class MapRandom {
public:
    explicit MapRandom(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t Next32() { return static_cast<uint32_t>(Next() >> 32); }

private:
    uint64_t state_;
};

// A well mixed 32-bit value for the lattice point (a, b) of a layer.
uint32_t HashPoint(uint32_t seed, int32_t a, int32_t b);

constexpr int NOISE_ONE = 65536;

// Smooth value noise in 0..65535 with lattice points `cell` pixels apart (cell >= 1).
int ValueNoise(uint32_t seed, int x, int y, int cell);
// Octaves of value noise (cell, cell / 2, ...) with halving weights, still 0..65535.
int FractalNoise(uint32_t seed, int x, int y, int cell, int octaves);
// Noise as -32768..32767, for offsets up and down.
inline int SignedNoise(uint32_t seed, int x, int y, int cell, int octaves) {
    return FractalNoise(seed, x, y, cell, octaves) - NOISE_ONE / 2;
}

// 3t^2 - 2t^3 for t in 0..65536, the same scale out.
int64_t SmoothStep(int64_t t);
// The largest r with r * r <= v.
uint32_t IntegerSqrt(uint64_t v);
