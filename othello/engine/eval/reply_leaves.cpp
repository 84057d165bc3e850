// The reading places make both colours' leaves one computation: Black's tables read at the places, which
// for White are the mirrored codes that its backward reading would land on.
#include "othello/engine/eval/reply_leaves.h"

#include "othello/engine/core/board.h"
#include "othello/engine/core/score.h"
#include "othello/engine/eval/coeffs.h"

void StartReplyLeaves(ReplyLeaves* leaves, int mover) {
    StartReplyLeavesAt(leaves, mover,
                       pattern_codes::ReadingPlaces(pattern_codes::BoardCodes(), OpponentOf(mover)));
}

void StartReplyLeavesAt(ReplyLeaves* leaves, int mover, const pattern_codes::Codes& places) {
    const int placed = pos.placed_count;
    leaves->places = places;
    leaves->placed_after = placed + 1;
    leaves->mover_discs = mover == SQ_BLACK ? pos.black_discs[placed] : pos.white_discs[placed];
    leaves->replier_discs = mover == SQ_BLACK ? pos.white_discs[placed] : pos.black_discs[placed];
    // The leaves' stage, prepared now unless the moves fill the board (a full board is not evaluated).
    leaves->weights = nullptr;
    if (leaves->placed_after < FINAL_STAGE) {
        const int stage = pattern_weights.stage_map[leaves->placed_after];
        StageWeights& weights = pattern_weights.stage_weights[stage];
        if (!weights.ready) PrepareStage(stage);
        leaves->weights = &weights;
    }
}
