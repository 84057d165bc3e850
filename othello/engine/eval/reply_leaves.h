// The leaves of a search are the positions one move from a node, evaluated for the side to reply. Made
// and taken back on the board, each would write the board, the undo stack and the disc counts, and move
// the board's pattern codes on from the node's: here the node's codes are read once as the replying side
// reads them, and each move only moves those reading places on, with nothing on the board changed.
#pragma once

#include <cassert>
#include <cstdint>

#include "othello/engine/core/score.h"
#include "othello/engine/eval/coeffs.h"
#include "othello/engine/eval/pattern_codes.h"

// The board's reading places for the side replying to mover, and what the stage and the wiped-out test
// of a position after one move need.
struct ReplyLeaves {
    pattern_codes::Codes places;
    const StageWeights* weights; // the stage after a move, prepared; null when a move fills the board
    int placed_after;            // placed_count after a move
    int mover_discs;             // the disc counts before a move
    int replier_discs;
};

// The reply leaves of the board for mover's moves; the board's disc sets must be in step with it (as for
// EvaluateByCodes).
void StartReplyLeaves(ReplyLeaves* leaves, int mover);
// The same with the board's reading places for the replying side given (as ReadingPlaces would make
// them from the board's codes), for a node whose parent has them at hand.
void StartReplyLeavesAt(ReplyLeaves* leaves, int mover, const pattern_codes::Codes& places);
// What EvaluateByCodes (replying side) gives on the position after mover's move at bit k, which turns the
// count discs flipped: a legal move after which the game is not yet full (placed_after below 60).
inline int EvaluateReply(const ReplyLeaves& leaves, int k, uint64_t flipped, int count) {
    assert(count > 0 && leaves.weights != nullptr);
    // The replying side lost its last disc (the mover always has one).
    if (leaves.replier_discs == count) return -WIPEOUT_SCORE;
    return pattern_codes::EvaluateAfterMove(*leaves.weights, leaves.places, k, flipped, leaves.placed_after);
}
