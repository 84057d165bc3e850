// How many replies a position leaves the opponent, for the fastest-first move ordering of the bitboard
// endgame solver: each legal reply counts about one move (128), corners and a few edge squares weighted
// by the parity of their quadrant. The count stops as soon as it passes a cut-off, since the caller only
// needs to know that the candidate cannot beat an earlier one.
#pragma once

#include <cstdint>

#include "othello/engine/endgame/empties.h"
#include "othello/engine/endgame/last_empties.h"
#include "othello/engine/endgame/move_weights.h"

// The squares a side with discs own can play against discs opp (bit k = square k, a1 = bit 0).
uint64_t LegalMoveBits(uint64_t own, uint64_t opp);

// Sum of reply_weights over the squares of the list from first onwards at which the replying side has a
// legal move, or the partial sum as soon as it exceeds cut_off.
int CountWeightedReplies(const EmptySquare* first, int parity, uint32_t reply_upper, uint32_t reply_lower,
                         uint32_t other_upper, uint32_t other_lower, int cut_off);

// The same sum for the bitboard solver: over the numbered squares of present in list order, with parity
// the quadrant parity the replying side sees and the two sides' 64-bit sets.
int CountWeightedRepliesBits(const last_empties::SolveSquares& list, uint64_t present, int parity,
                             uint64_t reply, uint64_t other, int cut_off);
