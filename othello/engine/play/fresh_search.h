// A fresh search at a given position: the search state as a new game leaves it, with the same hash keys
// every time. Benchmarks and measurements start each position this way, so that what they find does
// not depend on what was searched before.
#pragma once

// Loads the position (64 characters a1 .. h8, see LoadBoardText) with side to move, draws the hash keys
// from seed 1 and resets the position hash, the undo stack, the move order, the midgame state, the
// endgame's best-move cache and the node counters. Returns 0 and changes nothing for a bad text.
int StartFreshSearch(const char* squares, int side);
