/*
 * Counts the game tree's leaves by making each legal move, recursing into it and retracting it.
 * Perft picks a template instance, so the hashed one keeps pos.hash current and the unhashed one
 * drops that work without a runtime test. At depth 1 the moves are only counted, never made.
 */
#include "othello/engine/core/perft.h"

#include "othello/engine/core/board.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"

namespace {

template <bool HASHED> uint64_t PerftNode(int depth, int side) {
    int p = pos.placed_count;
    int opponent = OpponentOf(side);
    if (depth == 1) {
        // Bulk count: without a move the side passes (one leaf one ply down) or the game is over (one leaf).
        int count = CountMoves(side, 60 - p);
        return count != 0 ? static_cast<uint64_t>(count) : 1u;
    }
    // A pass leaves placed_count alone, so the child may rewrite this list slot; that does no
    // harm, since the pass branch never reads the list again.
    ListLegalMoves(side);
    if (pos.ply_move_count[p] == 0) {
        if (CountMoves(opponent, 60 - p) == 0) return 1; // finished game
        if (HASHED) {
            pos.hash_hi ^= hashing.side_toggle_hi;
            pos.hash_lo ^= hashing.side_toggle_lo;
        }
        uint64_t leaves = PerftNode<HASHED>(depth - 1, opponent);
        if (HASHED) {
            pos.hash_hi ^= hashing.side_toggle_hi;
            pos.hash_lo ^= hashing.side_toggle_lo;
        }
        return leaves;
    }
    uint64_t leaves = 0;
    for (const int* move = pos.ply_moves[p]; *move != -1; ++move) {
        if (HASHED) {
            ApplyMove(side, *move, HashUpdate::HASH_UPDATED);
            leaves += PerftNode<HASHED>(depth - 1, opponent);
            RetractMove(side, *move);
        } else {
            ApplyMoveUnhashed(side, *move);
            leaves += PerftNode<HASHED>(depth - 1, opponent);
            RetractMoveUnhashed(side, *move);
        }
    }
    return leaves;
}

} // namespace

uint64_t Perft(int depth, int side, PerftMoves moves) {
    // From the start position, depth 1 gives Black's 4 moves.
    if (depth <= 0) return 1;
    return moves == PerftMoves::HASHED ? PerftNode<true>(depth, side) : PerftNode<false>(depth, side);
}
