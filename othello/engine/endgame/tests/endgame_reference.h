// Reference code for the bitboard tests: move rules written as plain loops over an 8x8 grid, a
// brute-force negamax solver, random positions from random games (passes and finished games among them)
// and random fillings, and the engine set-up the solvers need.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "othello/engine/core/bitboard.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/random.h"
#include "othello/engine/endgame/endgame.h"
#include "othello/engine/endgame/stable.h"

namespace endgame_reference {

inline uint64_t Bit(int k) {
    return uint64_t{1} << k;
}
inline int BitOfSquare(int square) {
    return 8 * (square / 10 - 1) + square % 10 - 1;
}
inline int SquareOfBit(int k) {
    return 10 * (k / 8 + 1) + k % 8 + 1;
}
inline int Count(uint64_t bits) {
    return __builtin_popcountll(bits);
}

// The discs own turns by playing at bit k.
inline uint64_t Flips(uint64_t own, uint64_t opp, int k) {
    if ((own | opp) & Bit(k)) return 0;
    uint64_t flips = 0;
    for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
            if (dr == 0 && dc == 0) continue;
            uint64_t run = 0;
            int r = k / 8 + dr, c = k % 8 + dc;
            while (r >= 0 && r < 8 && c >= 0 && c < 8 && (opp & Bit(8 * r + c))) {
                run |= Bit(8 * r + c);
                r += dr;
                c += dc;
            }
            if (run != 0 && r >= 0 && r < 8 && c >= 0 && c < 8 && (own & Bit(8 * r + c))) flips |= run;
        }
    }
    return flips;
}

inline uint64_t Legal(uint64_t own, uint64_t opp) {
    uint64_t moves = 0;
    for (int k = 0; k < 64; ++k)
        if (Flips(own, opp, k) != 0) moves |= Bit(k);
    return moves;
}

inline int FinalScore(uint64_t own, uint64_t opp) {
    const int diff = Count(own) - Count(opp);
    const int empties = 64 - Count(own | opp);
    return diff > 0 ? diff + empties : diff < 0 ? diff - empties : 0;
}

// Plain fail-hard negamax with alpha-beta: exact for a full window.
inline int Solve(uint64_t own, uint64_t opp, int alpha, int beta, bool passed) {
    const uint64_t moves = Legal(own, opp);
    if (moves == 0) {
        if (passed) return FinalScore(own, opp);
        return -Solve(opp, own, -beta, -alpha, true);
    }
    for (int k = 0; k < 64; ++k) {
        if (!(moves & Bit(k))) continue;
        const uint64_t f = Flips(own, opp, k);
        const int value = -Solve(opp & ~f, own | f | Bit(k), -beta, -alpha, false);
        if (value >= beta) return value;
        if (value > alpha) alpha = value;
    }
    return alpha;
}

inline int Solve(uint64_t own, uint64_t opp) {
    return Solve(own, opp, -65, 65, false);
}

struct Position {
    uint64_t own; // the side to move
    uint64_t opp;
    int side;
};

constexpr uint64_t kCentre =
    (uint64_t{1} << 27) | (uint64_t{1} << 28) | (uint64_t{1} << 35) | (uint64_t{1} << 36);

// One random ply: a random legal move of the side to move, or a pass when it has none; the side to move
// changes either way. Returns the discs turned; *passed tells whether it was a pass.
inline uint64_t RandomPly(std::mt19937& rng, Position* p, bool* passed) {
    const uint64_t moves = Legal(p->own, p->opp);
    uint64_t flips = 0;
    *passed = moves == 0;
    if (moves != 0) {
        int pick = static_cast<int>(rng() % Count(moves));
        uint64_t m = moves;
        while (pick-- > 0) m &= m - 1;
        const int k = __builtin_ctzll(m);
        flips = Flips(p->own, p->opp, k);
        p->own |= flips | Bit(k);
        p->opp &= ~flips;
    }
    *p = Position{p->opp, p->own, OpponentOf(p->side)};
    return flips;
}

// A random game from the start position, stopped when `empties` squares are left or the game is over
// (then with more empties and neither side able to move).
inline Position RandomGamePosition(std::mt19937& rng, int empties) {
    Position p{Bit(28) | Bit(35), Bit(27) | Bit(36), SQ_BLACK}; // Black to move: d5 e4 black, d4 e5 white
    int passes = 0;
    while (64 - Count(p.own | p.opp) > empties && passes < 2) {
        bool passed = false;
        RandomPly(rng, &p, &passed);
        passes = passed ? passes + 1 : 0;
    }
    return p;
}

// Sets the global board (frame included), placed_count and the disc counts from a position.
inline void LoadPosition(const Position& p) {
    for (int i = 0; i < 100; ++i) pos.board[i] = SQ_BORDER;
    for (int k = 0; k < 64; ++k) {
        int cell = SQ_EMPTY;
        if (p.own & Bit(k))
            cell = p.side;
        else if (p.opp & Bit(k))
            cell = OpponentOf(p.side);
        pos.board[SquareOfBit(k)] = cell;
    }
    const int black = DiscsOfColour(SQ_BLACK);
    const int white = DiscsOfColour(SQ_WHITE);
    // A filling with fewer discs than the start position counts as the start's stage: the per-ply arrays
    // begin there.
    pos.placed_count = std::max(0, black + white - 4);
    pos.black_discs[pos.placed_count] = black;
    pos.white_discs[pos.placed_count] = white;
    SyncDiscBits();
}

// Builds the tables the bitboard code reads, once per test program, and gives the suite a transposition
// table of its own: suites of other files free theirs or make it smaller.
inline void SetUpSolverTables() {
    static bool built = false;
    if (!built) {
        built = true;
        InitMoveTables();
        BuildSingleSquareMasks();
        InitStabilityTables();
    }
    if (hashing.transposition_table) FreeTranspositionTable();
    AllocateTranspositionTable(16);
    SeedRandom(1);
    DrawHashCodes(DraftClearing::CLEAR_DRAFTS);
    ClearBestMoveCache();
    ResetUndoStack();
}

// Loads the position for the solver: board, hash, empties list. Returns the number of empties.
inline int PrepareSolve(const Position& p) {
    LoadPosition(p);
    ComputePositionHash(p.side, pos.board);
    ResetUndoStack();
    BuildEmptiesList(pos.board);
    return 64 - Count(p.own | p.opp);
}

} // namespace endgame_reference
