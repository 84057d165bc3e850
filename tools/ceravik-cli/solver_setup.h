// What the endgame sub-commands share: the one-time tables of the bitboard solver and one exact solve of
// a position given as 100 board cells.
#pragma once

struct SolveOutcome {
    int score; // final disc difference for the side to move
    int move;  // best move, or PASS_MOVE when the side to move cannot play
    int empties;
    int finished; // 1 when neither side can move
    double nodes;
    double seconds;
};

// Move tables, stability tables, a transposition table of 2^hash_bits slots with fresh keys, an empty
// best-move cache.
void SetUpSolver(int hash_bits);
// Loads cells (frame included) with side to move into the engine's board and solves it exactly with the
// full window. The position must have at most 12 empty squares and its centre occupied.
SolveOutcome SolveCells(const int cells[100], int side);
