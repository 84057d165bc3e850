// Walking the opening book as a tree from the start position. The book tools (building and learning,
// the compressed format, the opening-name generator) all play moves on the engine's own board and look
// each position up, so they share one set-up and a few small steps: the start position's record, the
// legal moves in a fixed order, the side to move after a move, and the walk flag on every record.
#pragma once

#include "othello/engine/book/book.h"

// The start position with the engine switches the book walks need: the table on, no node budget, no
// time checks, no stop pending.
void PrepareBookWalk();

// The record of the start position, or -1. Walks begin here rather than at record 0, which need not be
// the start position in a book that was put together from several sources.
int BookStartRecord();

// The legal moves of side on the board, a1 b1 ... h8; returns their number (at most 60).
int CollectLegalMoves(int side, int moves[64]);
bool SideHasMove(int side);
// Calls visit(move, child) for every legal move of side (a1 .. h8) while the move stands on the board,
// child being the book record of the position after it or -1; the move is taken back after the call.
template <typename Visit> void ForEachBookChild(int side, Visit visit);
// The side to move after mover has moved: the opponent, or mover again when the opponent must pass;
// -1 when neither side can move.
int SideToMoveAfter(int mover);
// The side flag of a record whose position has side to move (-1: none, the game is over).
int SideFlag(int side);

// Whether SignGameMoves holds each move's sign to the side to move.
enum class SignCheck { SIGNS_IGNORED, SIGNS_CHECKED };

// Replays a game from the board's position: moves are squares (either sign); with SignCheck::SIGNS_CHECKED
// each sign must also name the side to move (Black positive). Writes the signed moves (signed_moves may be
// null) and returns how many moves were legal: count when the whole game is. The board, placed_count
// and the undo stack are left as they were.
int SignGameMoves(const int* moves, int count, SignCheck check_signs, int* signed_moves);

void MarkAllBookPositions();
// Runs that stop early, or cannot reach every record from the start position, leave no walk flag behind.
void ClearAllBookMarks();

// Progress of long book runs: what is being done, how much of how much. Nothing is reported until a
// hook is set (the tools print it on stderr).
using BookProgressHook = void (*)(const char* what, long long done, long long total);
void SetBookProgressHook(BookProgressHook hook);
void ReportBookProgress(const char* what, long long done, long long total);

#include "othello/engine/core/flip.h"

template <typename Visit> void ForEachBookChild(int side, Visit visit) {
    int moves[64];
    const int count = CollectLegalMoves(side, moves);
    for (int i = 0; i < count; ++i) {
        ApplyMoveUnhashed(side, moves[i]);
        int symmetry;
        const int child = LookUpBookPosition(&symmetry);
        visit(moves[i], child);
        RetractMoveUnhashed(side, moves[i]);
    }
}
