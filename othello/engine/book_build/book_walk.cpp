// Book walks share the engine's board and switches with every other search, so the set-up is the one of
// a new game followed by the switches that suit a long unattended run: the table is on and neither the
// node budget nor the clock may stop a search half way.
#include "othello/engine/book_build/book_walk.h"

#include <cstdlib>

#include "othello/engine/core/board.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/play/setup.h"
#include "othello/engine/search/abort.h"
#include "othello/engine/search/midgame.h"
#include "othello/engine/search/time_control.h"

namespace {

BookProgressHook progress_hook = nullptr;

} // namespace

void PrepareBookWalk() {
    int side = SQ_BLACK;
    NewGameState(nullptr, &side);
    SetTableUse(TableProbes::PROBES, TableStores::STORES);
    SetBudgetChecks(Switch::SWITCH_OFF);
    SetTimeChecks(Switch::SWITCH_OFF);
    // A stop left over from an earlier computation must not cut the book's searches short.
    polling.search_aborted = 0;
    ClearBudgetStop();
    ClearTimeAbort();
}

int BookStartRecord() {
    int symmetry;
    return LookUpBookPosition(&symmetry);
}

int CollectLegalMoves(int side, int moves[64]) {
    int count = 0;
    for (int row = 1; row <= 8; ++row)
        for (int column = 1; column <= 8; ++column) {
            const int square = SquareOf(row, column);
            if (ValidateMove(square, side)) moves[count++] = square;
        }
    return count;
}

bool SideHasMove(int side) {
    for (int row = 1; row <= 8; ++row)
        for (int column = 1; column <= 8; ++column)
            if (ValidateMove(SquareOf(row, column), side)) return true;
    return false;
}

int SideToMoveAfter(int mover) {
    if (SideHasMove(OpponentOf(mover))) return OpponentOf(mover);
    if (SideHasMove(mover)) return mover;
    return -1;
}

int SideFlag(int side) {
    if (side == SQ_BLACK) return BOOK_FLAG_BLACK_MOVES;
    if (side == SQ_WHITE) return BOOK_FLAG_WHITE_MOVES;
    return 0;
}

int SignGameMoves(const int* moves, int count, SignCheck check_signs, int* signed_moves) {
    int played_moves[60];
    int side_to_move = SideHasMove(SQ_BLACK) ? SQ_BLACK : SideHasMove(SQ_WHITE) ? SQ_WHITE : -1;
    int played = 0;
    for (; played < count && played < 60; ++played) {
        const int square = std::abs(moves[played]);
        const int side = side_to_move;
        if (side < 0 || !ValidateMove(square, side)) break;
        if (check_signs == SignCheck::SIGNS_CHECKED && (moves[played] > 0) != (side == SQ_BLACK)) break;
        ApplyMoveUnhashed(side, square);
        played_moves[played] = side == SQ_BLACK ? square : -square;
        if (signed_moves != nullptr) signed_moves[played] = played_moves[played];
        side_to_move = SideToMoveAfter(side);
    }
    for (int i = played - 1; i >= 0; --i)
        RetractMoveUnhashed(played_moves[i] > 0 ? SQ_BLACK : SQ_WHITE, std::abs(played_moves[i]));
    return played;
}

void MarkAllBookPositions() {
    for (int i = 0; i < book.book_position_count; ++i) book.book_positions[i].flags |= BOOK_FLAG_MARK;
}

void ClearAllBookMarks() {
    for (int i = 0; i < book.book_position_count; ++i)
        book.book_positions[i].flags = static_cast<uint16_t>(book.book_positions[i].flags & ~BOOK_FLAG_MARK);
}

void SetBookProgressHook(BookProgressHook hook) {
    progress_hook = hook;
}

void ReportBookProgress(const char* what, long long done, long long total) {
    if (progress_hook != nullptr) progress_hook(what, done, total);
}
