// The analysis of all moves (practice mode): every legal move of the side to move gets a value in
// analysis_list, best first. Book moves take their book values at once; every other move is played and
// the opponent's best answer searched by the move computation, in passes of growing depth, so coarse
// values appear early and are refined later. The searches' polls hand the list to the front end as it
// fills. Two relatives (pondering the opponent's replies, checking one given move) have no caller in the
// program and are kept for the engine's tools.
#pragma once

#include "othello/engine/search/search.h"

// Fills analysis_list for side at the given level; returns the best move (0 when side cannot move).
int AnalyseAllMoves(int side, BookUse use_book, int depth, int exact_empties, int wld_empties);
// The side to move is the engine's opponent: searches the engine's answer to each of its moves.
void PonderReplies(int side, int depth, int exact_empties, int wld_empties);
// Solves move and the engine's own choice to the end (for win, loss or draw, or for the exact margin);
// entry 0 ends up the engine's choice.
enum class GivenMoveSolve { GIVEN_MOVE_WLD, GIVEN_MOVE_EXACT };
void AnalyseGivenMove(int side, int move, BookUse use_book, GivenMoveSolve solve);
