// Per-square kernels of the bitboard endgame: the innermost operations (making a move on masks, counting
// the discs the last empty square turns, testing whether it turns any) exist once per square as
// straight-line code specialised at compile time for that square's lines, and are reached through
// tables of function pointers indexed by board square (10 * row + column). Border indices hold null.
#pragma once

#include <array>
#include <cstdint>

#include "othello/engine/core/bit_moves.h"
#include "othello/engine/core/board.h"

// Discs turned by the side whose discs are (upper, lower) when it fills the square, every other square
// being occupied (so the opponent holds every square outside the mask but this one).
using LastFlipCounter = int (*)(uint32_t upper, uint32_t lower);
// 1 when that side turns at least one disc by filling the square (same precondition), else 0.
using LastCaptureTest = int (*)(uint32_t upper, uint32_t lower);
// The move at the square on any position with the square empty: returns the number of opponent discs
// turned (0 for an illegal move) and leaves mover | turned | square in kernel_new_own.
using MoveKernel = int (*)(uint32_t own_upper, uint32_t own_lower, uint32_t opp_upper, uint32_t opp_lower);

extern const std::array<LastFlipCounter, 90> last_flip_counters;
extern const std::array<LastCaptureTest, 90> last_capture_tests;
extern const std::array<MoveKernel, 90> move_kernels;

// What the solver's calls leave. One object, `solver`: the mover's mask after the last make-move kernel
// call, and the best move of the last solver call (endgame.h), or PASS_MOVE when that call set none: the
// side to move had to pass, the game was over, or a stability cut ended the search before any move was
// tried.
struct SolverResults {
    DiscMask kernel_new_own = {0, 0};
    int solver_best_move = PASS_MOVE;
};

extern SolverResults solver;

// A DiscMask as one 64-bit set, a1 = bit 0 ... h8 = bit 63 (lower word first).
inline uint64_t MaskBits(DiscMask mask) {
    return (static_cast<uint64_t>(mask.upper) << 32) | mask.lower;
}
inline DiscMask BitsMask(uint64_t bits) {
    return DiscMask{static_cast<uint32_t>(bits >> 32), static_cast<uint32_t>(bits)};
}

// Lines of a 64-bit set as bytes: bit_moves::ColumnByte and bit_moves::LineByColumn.
constexpr uint64_t COLUMN_A_BITS = bit_moves::kColumnA;
// The reverse of ColumnByte for column a: bit i of b placed on row i + 1.
struct ColumnSpreadTable {
    uint64_t bits[256];
    constexpr ColumnSpreadTable() : bits{} {
        for (int b = 0; b < 256; ++b)
            for (int i = 0; i < 8; ++i)
                if (b & (1 << i)) bits[b] |= uint64_t{1} << (8 * i);
    }
};
inline constexpr ColumnSpreadTable column_of_byte{};

// Number of set bits of a 64-bit set (the popcnt instruction where the build targets it).
inline int CountBits64(uint64_t bits) {
#if defined(__POPCNT__)
    return __builtin_popcountll(bits);
#else
    bits = bits - ((bits >> 1) & 0x5555555555555555ull);
    bits = (bits & 0x3333333333333333ull) + ((bits >> 2) & 0x3333333333333333ull);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((bits * 0x0101010101010101ull) >> 56);
#endif
}
