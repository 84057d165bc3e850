// Stable discs (discs that can never be turned again) bound the opponent's final result: when one side
// has s stable discs the other finishes with at most 64 - 2s. The endgame searches cut nodes with two
// such bounds: a quick one from tables over the 6561 patterns of an edge, and a fuller one that adds
// discs whose lines are full or which lean on stable neighbours in every direction. A complete analysis
// by bounded search is here too.
#pragma once

#include <cstdint>

#include "othello/engine/core/board.h"

// The edge tables, built once by InitStabilityTables at the engine set-up and read-only after. For each
// edge pattern (digit i = 0 black, 1 empty, 2 white at position i), the positions holding a disc that no
// sequence of fills on that edge can turn.
extern int edge_stable_bits[6561];
// Per pattern, 1 for each stable corner and 2 for each other stable disc of the colour, so the sum over
// the four edges is twice the number of stable edge discs.
extern int edge_stable_black[6561];
extern int edge_stable_white[6561];
// What the last calls leave. One object, `stability`: the pattern indices of row 1, row 8, column a and
// column h at the last EdgeStableCount (TallyStableDiscs reuses them), and the last stable set that
// TallyStableDiscs found for each colour.
struct StabilityState {
    int last_edge_indices[4] = {};
    DiscMask last_stable_black = {0, 0};
    DiscMask last_stable_white = {0, 0};
};

extern StabilityState stability;

void InitStabilityTables();
int ComputeEdgeStability(int pattern);
// The side's stable discs on the four edges.
int EdgeStableCount(int side, DiscMask own, DiscMask opp);
// The side's stable discs by the edge tables, full lines and stable neighbours; the set goes to
// last_stable_black or last_stable_white.
int TallyStableDiscs(int side, DiscMask own, DiscMask opp);
// Grows stable (a subset of own) by the full-line and neighbour rules until nothing changes.
void PropagateStableDiscs(DiscMask own, DiscMask opp, DiscMask* stable);
// The solver's stability bound for the side to move on (own, opp): the opponent's stable discs, by the
// edge count and then the full tally, bound the mover's result from above. True when that settles the
// node at alpha; otherwise beta may come down to just above the bound. The same as EdgeStableCount and
// TallyStableDiscs of the opponent, without the state those calls leave.
bool StableCutBits(uint64_t own, uint64_t opp, int alpha, int* beta);
// Flags every disc of either colour found stable, by the tallies and a bounded search of the game tree
// (at most 10,000 nodes); flags are indexed by board square.
void FlagStableSquares(const int* board_cells, int side, int flags[100]);
