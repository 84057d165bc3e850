// Disc flipping, making and taking back moves, and the undo stack.
#include "othello/engine/core/flip.h"

#include <cassert>

#include "othello/engine/core/bit_hash.h"
#include "othello/engine/core/bit_moves.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/hash.h"

namespace {

// A cell of the board given the colour, in the colour sets too.
inline void TurnBit(const int* cell, int colour) {
    const uint64_t bit = bit_moves::kSquareBits.bit_of_square[cell - pos.board];
    pos.disc_bits[colour] |= bit;
    pos.disc_bits[OpponentOf(colour)] &= ~bit;
}

// The two hash words as they were before the move made at each ply, for RetractMove.
uint32_t saved_hash_hi[60];
uint32_t saved_hash_lo[60];

// One direction with the run bounded by the longest run the square's region allows: the cell after MAX
// opponent discs is the last one that can close the run. The captured discs are turned from the far end
// back towards the square, each pushed on the undo stack as it is turned.
template <int STEP, int MAX> inline void FlipRun(int* square_cell, int side, int opponent) {
    int* p = square_cell + STEP;
    if (*p != opponent) return;
    int run = 1;
    p += STEP;
    while (run < MAX && *p == opponent) {
        p += STEP;
        ++run;
    }
    if (*p != side) return;
    int** top = pos.undo_top;
    do {
        p -= STEP;
        *p = side;
        *top++ = p;
        TurnBit(p, side);
    } while (--run != 0);
    pos.undo_top = top;
}

// Direction bounds by region: a run going right from columns 1-2 can be 6 long, from columns 3-6 at most
// 4; going left from columns 3-6 at most 4, from columns 7-8 6; the same for rows; a diagonal takes the
// smaller of its two bounds.
template <int RIGHT, int LEFT, int UP, int DOWN> inline void FlipRegion(int* cell, int side, int opponent) {
    constexpr int RU = RIGHT < UP ? RIGHT : UP;
    constexpr int LU = LEFT < UP ? LEFT : UP;
    constexpr int RD = RIGHT < DOWN ? RIGHT : DOWN;
    constexpr int LD = LEFT < DOWN ? LEFT : DOWN;
    if constexpr (RIGHT > 0) FlipRun<1, RIGHT>(cell, side, opponent);
    if constexpr (LEFT > 0) FlipRun<-1, LEFT>(cell, side, opponent);
    if constexpr (LEFT > 0 && UP > 0) FlipRun<9, LU>(cell, side, opponent);
    if constexpr (RIGHT > 0 && DOWN > 0) FlipRun<-9, RD>(cell, side, opponent);
    if constexpr (UP > 0) FlipRun<10, UP>(cell, side, opponent);
    if constexpr (DOWN > 0) FlipRun<-10, DOWN>(cell, side, opponent);
    if constexpr (RIGHT > 0 && UP > 0) FlipRun<11, RU>(cell, side, opponent);
    if constexpr (LEFT > 0 && DOWN > 0) FlipRun<-11, LD>(cell, side, opponent);
}

} // namespace

int CaptureDiscs(int square, int side) {
    int** start = pos.undo_top;
    int* cell = pos.board + square;
    int opponent = OpponentOf(side);
    // "Up" is towards higher rows (step +10). Region numbers as in direction_class.
    switch (direction_class[square]) {
    case 1:
        FlipRegion<6, 0, 6, 0>(cell, side, opponent);
        break;
    case 2:
        FlipRegion<4, 4, 6, 0>(cell, side, opponent);
        break;
    case 3:
        FlipRegion<0, 6, 6, 0>(cell, side, opponent);
        break;
    case 4:
        FlipRegion<6, 0, 4, 4>(cell, side, opponent);
        break;
    case 5:
        FlipRegion<4, 4, 4, 4>(cell, side, opponent);
        break;
    case 6:
        FlipRegion<0, 6, 4, 4>(cell, side, opponent);
        break;
    case 7:
        FlipRegion<6, 0, 0, 6>(cell, side, opponent);
        break;
    case 8:
        FlipRegion<4, 4, 0, 6>(cell, side, opponent);
        break;
    case 9:
        FlipRegion<0, 6, 0, 6>(cell, side, opponent);
        break;
    default:
        break; // a border cell flips nothing
    }
    return static_cast<int>(pos.undo_top - start);
}

void FlipDirection(int* cell, int step, int side, int opponent) {
    int* p = cell + step;
    if (*p != opponent) return;
    do {
        p += step;
    } while (*p == opponent);
    if (*p != side) return;
    uint32_t hi = pos.pending_flip_hi;
    uint32_t lo = pos.pending_flip_lo;
    int** top = pos.undo_top;
    for (p -= step; p != cell; p -= step) {
        *p = side;
        *top++ = p;
        TurnBit(p, side);
        int square = static_cast<int>(p - pos.board);
        hi ^= hashing.flip_code_hi[square];
        lo ^= hashing.flip_code_lo[square];
    }
    pos.undo_top = top;
    pos.pending_flip_hi = hi;
    pos.pending_flip_lo = lo;
}

int CaptureDiscsHashed(int square, int side, int opponent) {
    pos.pending_flip_hi = 0;
    pos.pending_flip_lo = 0;
    int** start = pos.undo_top;
    int* cell = pos.board + square;
    for (const int* step = direction_list_of[square]; *step != 0; ++step)
        FlipDirection(cell, *step, side, opponent);
    return static_cast<int>(pos.undo_top - start);
}

void RestoreFlips(int count, int colour) {
    int** top = pos.undo_top;
    while (count-- > 0) {
        **--top = colour;
        TurnBit(*top, colour);
    }
    pos.undo_top = top;
}

namespace {

// The move at square by side on the colour sets: the turned discs go to the board and the undo stack,
// the sets and the disc counts follow. Returns the discs turned (0 when the move turns none, and then
// nothing changes).
inline bit_moves::Flipped MakeMove(int side, int square) {
    assert(square >= 11 && square <= 88 && pos.board[square] == SQ_EMPTY);
    const int p = pos.placed_count;
    const int opponent = OpponentOf(side);
    const int k = bit_moves::BitOfSquare(square);
    const uint64_t own = pos.disc_bits[side];
    const uint64_t opp = pos.disc_bits[opponent];
    const bit_moves::Flipped turned = move_kernels[k](own, opp);
    if (turned.count == 0) return turned;
    int** top = pos.undo_top;
    for (uint64_t rest = turned.discs; rest != 0; rest &= rest - 1) {
        int* cell = pos.board + bit_moves::kSquareBits.square_of_bit[__builtin_ctzll(rest)];
        *cell = side;
        *top++ = cell;
    }
    pos.undo_top = top;
    pos.board[square] = side;
    pos.disc_bits[side] = own | turned.discs | bit_moves::Bit(k);
    pos.disc_bits[opponent] = opp & ~turned.discs;
    pos.turned_at_ply[p] = turned.discs;
    pos.move_at_ply[p] = square;
    pos.mover_at_ply[p] = side;
    pos.flips_at_ply[p] = turned.count;
    if (side == SQ_BLACK) {
        pos.black_discs[p + 1] = pos.black_discs[p] + turned.count + 1;
        pos.white_discs[p + 1] = pos.white_discs[p] - turned.count;
    } else {
        pos.white_discs[p + 1] = pos.white_discs[p] + turned.count + 1;
        pos.black_discs[p + 1] = pos.black_discs[p] - turned.count;
    }
    pos.placed_count = p + 1;
    return turned;
}

// Takes back the last move (side's, at square): the sets, the turned cells and the square.
inline void UnmakeMove(int side, int square) {
    const int p = pos.placed_count - 1;
    const int opponent = OpponentOf(side);
    const uint64_t turned = pos.turned_at_ply[p];
    pos.board[square] = SQ_EMPTY;
    pos.placed_count = p;
    pos.disc_bits[side] &= ~(turned | bit_moves::kSquareBits.bit_of_square[square]);
    pos.disc_bits[opponent] |= turned;
    int** top = pos.undo_top;
    for (int count = pos.flips_at_ply[p]; count > 0; --count) **--top = opponent;
    pos.undo_top = top;
}

} // namespace

int ApplyMove(int side, int square, int hashed) {
    const int p = pos.placed_count;
    const uint32_t hash_hi = pos.hash_hi;
    const uint32_t hash_lo = pos.hash_lo;
    const bit_moves::Flipped turned = MakeMove(side, square);
    if (turned.count == 0) return 0;
    saved_hash_hi[p] = hash_hi;
    saved_hash_lo[p] = hash_lo;
    if (hashed) {
        const uint64_t flips = bit_hash::XorOfCodes(turned.discs, hashing.flip_code_bits);
        const uint64_t change = flips ^ hashing.colour_code_bits[side][bit_moves::BitOfSquare(square)];
        pos.pending_flip_hi = static_cast<uint32_t>(flips >> 32);
        pos.pending_flip_lo = static_cast<uint32_t>(flips);
        pos.hash_hi = hash_hi ^ static_cast<uint32_t>(change >> 32);
        pos.hash_lo = hash_lo ^ static_cast<uint32_t>(change);
    }
    return turned.count;
}

int ApplyMoveUnhashed(int side, int square) {
    return MakeMove(side, square).count;
}

void RetractMove(int side, int square) {
    const int p = pos.placed_count - 1;
    pos.hash_hi = saved_hash_hi[p];
    pos.hash_lo = saved_hash_lo[p];
    UnmakeMove(side, square);
}

void RetractMoveUnhashed(int side, int square) {
    UnmakeMove(side, square);
}

void ResetUndoStack() {
    pos.undo_top = pos.undo_stack;
}
