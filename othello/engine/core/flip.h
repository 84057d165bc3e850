// Making and taking back moves on the global board. Every flipped cell is pushed on the undo stack, so
// taking a move back only pops the cells and gives them back the opponent's colour; the hashed variant
// folds each flipped square's code into the position hash as it flips.
#pragma once

#include <cstdint>

constexpr int UNDO_STACK_SIZE = 2048;

extern int* undo_stack[UNDO_STACK_SIZE];
extern int** undo_top;
extern uint32_t pending_flip_hi;
extern uint32_t pending_flip_lo;
extern int flips_at_ply[60];
extern uint32_t saved_hash_hi[60];
extern uint32_t saved_hash_lo[60];

int CaptureDiscs(int square, int side);
int CaptureDiscsHashed(int square, int side, int opponent);
void FlipDirection(int* cell, int step, int side, int opponent);
void RestoreFlips(int count, int colour);
int ApplyMove(int side, int square, int hashed);
int ApplyMoveUnhashed(int side, int square);
void RetractMove(int side, int square);
void RetractMoveUnhashed(int side, int square);
void ResetUndoStack();
