// Perft: the number of leaves of the game tree below the current position, a developer check of move
// generation and make/unmake. A pass counts as one ply; a finished game is one
// leaf wherever it ends. Leaves Board, placed_count, the hash and the undo stack as it found them.
#pragma once

#include <cstdint>

// How Perft makes its moves: ApplyMove (side, square, HASH_UPDATED) / RetractMove, or ApplyMoveUnhashed /
// RetractMoveUnhashed.
enum class PerftMoves { UNHASHED, HASHED };

// side is the side to move. The position hash must be that of the position when the moves are HASHED
// (a pass XORs side_toggle_hi / side_toggle_lo in and out).
uint64_t Perft(int depth, int side, PerftMoves moves);
