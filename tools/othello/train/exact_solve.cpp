// The upper plies of a deep solve are few (a solve from 16 empties has four of them above the engine's
// solver), so they are kept simple: no table of their own, moves ordered by the opponent's reply count.
// Below them the engine's solver does the real work with its transposition table, which carries over
// from one labelled position to the next.
#include "tools/othello/train/exact_solve.h"

#include <algorithm>
#include <cassert>

#include "othello/engine/core/board.h"
#include "othello/engine/core/counters.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/endgame/empties.h"
#include "othello/engine/endgame/endgame.h"
#include "othello/engine/endgame/kernels.h"
#include "othello/engine/endgame/mobility.h"
#include "tools/othello/train/board_bits.h"

namespace {

constexpr uint64_t CORNER_BITS = 0x8100000000000081ull;

// Hands a position with at most SOLVER_EMPTIES empties to the engine's solver, the mover as Black.
int SolveOnBoard(BitPosition position, int alpha, int beta, int empties, double* nodes) {
    if (empties == 0) return FinalScore(position);
    BitsToCells(position.own, position.opp, pos.board);
    const int own = bit_moves::CountBits(position.own), opp = bit_moves::CountBits(position.opp);
    pos.placed_count = own + opp - 4;
    pos.black_discs[pos.placed_count] = own;
    pos.white_discs[pos.placed_count] = opp;
    ComputePositionHash(SQ_BLACK, pos.board);
    ResetUndoStack();
    BuildEmptiesList(pos.board);
    ClearBigCount(&counters.node_count);
    const int value = SolveBoardPosition(pos.board, alpha, beta, SQ_BLACK, empties, own - opp, PASS_ALLOWED);
    if (nodes != nullptr) *nodes += BigCountValue(&counters.node_count);
    return value;
}

BitPosition Swapped(BitPosition position) {
    return BitPosition{position.opp, position.own};
}

int Search(BitPosition position, int alpha, int beta, int empties, double* nodes) {
    if (empties <= SOLVER_EMPTIES) return SolveOnBoard(position, alpha, beta, empties, nodes);
    if (nodes != nullptr) *nodes += 1;
    uint64_t moves = BitMoves(position);
    // 1. No move: a pass, or the end of the game.
    if (moves == 0) {
        if (BitMoves(Swapped(position)) == 0) return FinalScore(position);
        return -Search(Swapped(position), -beta, -alpha, empties, nodes);
    }
    // 2. The children, fewest replies first (a corner counts as one reply less).
    struct Child {
        BitPosition position;
        int replies;
    };
    Child children[64];
    int count = 0;
    for (; moves != 0; moves &= moves - 1) {
        const int bit = __builtin_ctzll(moves);
        BitPosition child = position;
        PlayBitMove(&child, bit);
        assert(count < 64);
        const int corner = static_cast<int>((CORNER_BITS >> bit) & 1);
        children[count++] = {child, 2 * bit_moves::CountBits(BitMoves(child)) - corner};
    }
    std::stable_sort(children, children + count,
                     [](const Child& a, const Child& b) { return a.replies < b.replies; });
    // 3. The first child with the whole window, the others with a null window first.
    int best = -SCORE_LIMIT;
    for (int i = 0; i < count; i++) {
        int value;
        if (i == 0) {
            value = -Search(children[i].position, -beta, -alpha, empties - 1, nodes);
        } else {
            const int a = std::max(alpha, best);
            value = -Search(children[i].position, -a - 1, -a, empties - 1, nodes);
            if (value > a && value < beta)
                value = -Search(children[i].position, -beta, -value, empties - 1, nodes);
        }
        if (value > best) {
            best = value;
            if (best >= beta) return best;
        }
    }
    return best;
}

} // namespace

uint64_t BitMoves(BitPosition position) {
    return bit_moves::LegalMoves(position.own, position.opp);
}

bool PlayBitMove(BitPosition* position, int square) {
    assert(square >= 0 && square < 64);
    const uint64_t mask = uint64_t{1} << square;
    if (((position->own | position->opp) & mask) != 0) return false;
    const bit_moves::Flipped turned = move_kernels[square](position->own, position->opp);
    if (turned.count == 0) return false;
    const uint64_t mover = position->own | turned.discs | mask;
    *position = BitPosition{position->opp & ~mover, mover};
    return true;
}

int FinalScore(BitPosition position) {
    const int own = bit_moves::CountBits(position.own), opp = bit_moves::CountBits(position.opp);
    const int empties = 64 - own - opp;
    return own > opp ? own - opp + empties : own < opp ? own - opp - empties : 0;
}

int SolveExactly(BitPosition position, int alpha, int beta, double* nodes) {
    const int empties = 64 - bit_moves::CountBits(position.own | position.opp);
    if (BitMoves(position) == 0 && BitMoves(Swapped(position)) == 0) return FinalScore(position);
    return Search(position, alpha, beta, empties, nodes);
}

int ExactValue(BitPosition position, double* nodes) {
    return SolveExactly(position, -SCORE_LIMIT, SCORE_LIMIT, nodes);
}
