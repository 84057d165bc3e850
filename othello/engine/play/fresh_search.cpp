// One place for the reset that every fresh search at a position needs.
#include "othello/engine/play/fresh_search.h"

#include "othello/engine/core/board.h"
#include "othello/engine/core/counters.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/random.h"
#include "othello/engine/endgame/endgame.h"
#include "othello/engine/search/midgame.h"
#include "othello/engine/search/search.h"

// Returns 0 at once when LoadBoardText rejects the text, before any other step runs; otherwise 1
// after the full reset.
int StartFreshSearch(const char* squares, int side) {
    if (!LoadBoardText(squares)) return 0;
    // Seeding with 1 just before the keys are drawn gives the same hash codes on every call, so
    // repeated runs of a position find the same results.
    SeedRandom(1);
    DrawHashCodes(DraftClearing::CLEAR_DRAFTS);
    ComputePositionHash(side, pos.board);
    ResetUndoStack();
    InitMoveOrder();
    ResetMidgameState();
    ClearBestMoveCache();
    ClearBigCount(&counters.node_count);
    ClearBigCount(&counters.eval_count);
    return 1;
}
