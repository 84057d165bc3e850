// Disc flipping, making and taking back moves, and the undo stack.
#include "othello/engine/core/flip.h"

#include "othello/engine/core/board.h"
#include "othello/engine/core/hash.h"

namespace {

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
    while (count-- > 0) **--top = colour;
    pos.undo_top = top;
}

int ApplyMove(int side, int square, int hashed) {
    int p = pos.placed_count;
    int flips;
    if (hashed) {
        flips = CaptureDiscsHashed(square, side, OpponentOf(side));
        if (flips == 0) return 0;
        saved_hash_hi[p] = pos.hash_hi;
        saved_hash_lo[p] = pos.hash_lo;
        pos.hash_hi ^= pos.pending_flip_hi ^ hashing.colour_code_hi[side][square];
        pos.hash_lo ^= pos.pending_flip_lo ^ hashing.colour_code_lo[side][square];
    } else {
        flips = CaptureDiscs(square, side);
        if (flips == 0) return 0;
        saved_hash_hi[p] = pos.hash_hi;
        saved_hash_lo[p] = pos.hash_lo;
    }
    pos.flips_at_ply[p] = flips;
    pos.board[square] = side;
    if (side == SQ_BLACK) {
        pos.black_discs[p + 1] = pos.black_discs[p] + flips + 1;
        pos.white_discs[p + 1] = pos.white_discs[p] - flips;
    } else {
        pos.white_discs[p + 1] = pos.white_discs[p] + flips + 1;
        pos.black_discs[p + 1] = pos.black_discs[p] - flips;
    }
    pos.placed_count = p + 1;
    return flips;
}

int ApplyMoveUnhashed(int side, int square) {
    int p = pos.placed_count;
    int flips = CaptureDiscs(square, side);
    if (flips == 0) return 0;
    pos.flips_at_ply[p] = flips;
    pos.board[square] = side;
    if (side == SQ_BLACK) {
        pos.black_discs[p + 1] = pos.black_discs[p] + flips + 1;
        pos.white_discs[p + 1] = pos.white_discs[p] - flips;
    } else {
        pos.white_discs[p + 1] = pos.white_discs[p] + flips + 1;
        pos.black_discs[p + 1] = pos.black_discs[p] - flips;
    }
    pos.placed_count = p + 1;
    return flips;
}

void RetractMove(int side, int square) {
    int p = pos.placed_count - 1;
    pos.board[square] = SQ_EMPTY;
    pos.hash_hi = saved_hash_hi[p];
    pos.hash_lo = saved_hash_lo[p];
    pos.placed_count = p;
    RestoreFlips(pos.flips_at_ply[p], OpponentOf(side));
}

void RetractMoveUnhashed(int side, int square) {
    int p = pos.placed_count - 1;
    pos.board[square] = SQ_EMPTY;
    pos.placed_count = p;
    RestoreFlips(pos.flips_at_ply[p], OpponentOf(side));
}

void ResetUndoStack() {
    pos.undo_top = pos.undo_stack;
}
