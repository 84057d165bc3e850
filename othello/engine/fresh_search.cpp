// One place for the reset that every fresh search at a position needs.
#include "fresh_search.h"

#include "board.h"
#include "counters.h"
#include "endgame.h"
#include "flip.h"
#include "hash.h"
#include "midgame.h"
#include "random.h"
#include "search.h"

int StartFreshSearch(const char* squares, int side) {
    if (!LoadBoardText(squares)) return 0;
    SeedRandom(1);
    DrawHashCodes(1);
    ComputePositionHash(side, board);
    ResetUndoStack();
    InitMoveOrder();
    ResetMidgameState();
    ClearBestMoveCache();
    ClearBigCount(&node_count);
    ClearBigCount(&eval_count);
    return 1;
}
