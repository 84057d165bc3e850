// Making and taking back moves on the global board. A move's discs are found on the colour sets by the
// bitboard kernels and turned on the sets and the board at once; every flipped cell is still pushed on
// the undo stack, so taking a move back pops the cells and gives them back the opponent's colour, and the
// hash changes by the XOR of the turned squares' codes. The cell-by-cell captures below (CaptureDiscs,
// CaptureDiscsHashed, RestoreFlips) walk the board's lines and keep the sets in step as they turn.
#pragma once

#include <cstdint>

#include "othello/engine/core/board.h"

// The stack, the per-ply flip counts and the pending flip codes are the position's (pos in board.h).

// Whether ApplyMove keeps the position hash in step (the children of a move search the table) or only
// saves it for RetractMove (their children do not read it).
enum class HashUpdate { HASH_UNCHANGED, HASH_UPDATED };

int CaptureDiscs(int square, int side);
int CaptureDiscsHashed(int square, int side, int opponent);
void FlipDirection(int* cell, int step, int side, int opponent);
void RestoreFlips(int count, int colour);
int ApplyMove(int side, int square, HashUpdate hashed);
int ApplyMoveUnhashed(int side, int square);
void RetractMove(int side, int square);
void RetractMoveUnhashed(int side, int square);
void ResetUndoStack();
