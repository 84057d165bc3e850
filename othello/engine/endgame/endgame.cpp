// The bitboard endgame solver. Every search here is fail-soft alpha-beta: a value at or above beta is a
// lower bound, at or below alpha an upper bound, inside the window exact. A child is always searched with
// the window (-beta, -alpha) and the disc difference -(disc_diff + 2 * flips + 1).
//
// The solvers are split by the number of empty squares because the best trade-off between ordering
// effort and node count changes fast near the end: from 9 empties on, moves are ordered by the
// opponent's weighted mobility and results go to the transposition table (so the global board and the
// position hash are kept in step); at 8 a small cache of best moves keyed by the occupied squares
// replaces most of the ordering; below, moves into quadrants with an odd number of empties come first;
// with 4 or fewer the squares are tried in the order given, and the last square is settled by a counter.
// Only the 9-12 solver touches the board; nothing allocates.
#include "othello/engine/endgame/endgame.h"

#include <cassert>

#include "othello/engine/core/bitboard.h"
#include "othello/engine/core/counters.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/endgame/kernels.h"
#include "othello/engine/endgame/mobility.h"
#include "othello/engine/endgame/stable.h"
#include "othello/engine/search/abort.h"
#include "othello/engine/search/midgame.h"
#include "othello/engine/search/text.h"
#include "othello/engine/search/time_control.h"

BestMoveCache move_cache;

const int stability_cut_threshold[13] = {65, 65, 65, 65, 65, 46, 38, 30, 24, 24, 24, 24, 0};

// clang-format off
const int fastest_first_weights[2][100] = {
    {   // even quadrant
        0,   0,  0,   0,   0,   0,   0,  0,   0, 0,
        0,  24,  1,   0,  25,  25,   0,  1,  24, 0,
        0,   1,  0,   0,   0,   0,   0,  0,   1, 0,
        0,   0,  0,   0,   0,   0,   0,  0,   0, 0,
        0,  25,  0,   0,   0,   0,   0,  0,  25, 0,
        0,  25,  0,   0,   0,   0,   0,  0,  25, 0,
        0,   0,  0,   0,   0,   0,   0,  0,   0, 0,
        0,   1,  0,   0,   0,   0,   0,  0,   1, 0,
        0,  24,  1,   0,  25,  25,   0,  1,  24, 0,
        0,   0,  0,   0,   0,   0,   0,  0,   0, 0,
    },
    {   // odd quadrant
        0,   0,   0,   0,   0,   0,   0,   0,   0, 0,
        0, 128,  86, 122, 125, 125, 122,  86, 128, 0,
        0,  86, 117, 128, 128, 128, 128, 117,  86, 0,
        0, 122, 128, 128, 128, 128, 128, 128, 122, 0,
        0, 125, 128, 128, 128, 128, 128, 128, 125, 0,
        0, 125, 128, 128, 128, 128, 128, 128, 125, 0,
        0, 122, 128, 128, 128, 128, 128, 128, 122, 0,
        0,  86, 117, 128, 128, 128, 128, 117,  86, 0,
        0, 128,  86, 122, 125, 125, 122,  86, 128, 0,
        0,   0,   0,   0,   0,   0,   0,   0,   0, 0,
    },
};
// clang-format on

namespace {

// The adjacent square in each direction along which at least two squares of the board lie.
constexpr std::array<DiscMask, 100> MakeNeighbourMasks() {
    std::array<DiscMask, 100> masks{};
    for (int row = 1; row <= 8; ++row) {
        for (int column = 1; column <= 8; ++column) {
            uint64_t bits = 0;
            for (int dr = -1; dr <= 1; ++dr) {
                for (int dc = -1; dc <= 1; ++dc) {
                    if (dr == 0 && dc == 0) continue;
                    const int far_row = row + 2 * dr;
                    const int far_column = column + 2 * dc;
                    if (far_row < 1 || far_row > 8 || far_column < 1 || far_column > 8) continue;
                    bits |= uint64_t{1} << (8 * (row + dr - 1) + column + dc - 1);
                }
            }
            masks[10 * row + column] =
                DiscMask{static_cast<uint32_t>(bits >> 32), static_cast<uint32_t>(bits)};
        }
    }
    return masks;
}

constexpr int kMaxMoves = 32; // more than any position has legal moves

inline void CountNode() {
    ++counters.node_count.units;
}

inline DiscMask Without(DiscMask mask, DiscMask removed) {
    return DiscMask{mask.upper & ~removed.upper, mask.lower & ~removed.lower};
}

inline int StabilityThreshold(int empties) {
    return empties <= 12 ? stability_cut_threshold[empties] : 0;
}

// Both sides have passed: the empty squares go to the side that is ahead.
inline int FinalScore(int disc_diff, int empties) {
    if (disc_diff > 0) return disc_diff + empties;
    if (disc_diff < 0) return disc_diff - empties;
    return 0;
}

// The opponent's stable discs bound the mover's result from above. True when the node is settled at
// alpha; may lower beta to just above the bound.
inline bool StabilityCut(DiscMask own, DiscMask opp, int side, int alpha, int* beta) {
    const int opponent = OpponentOf(side);
    const int edge = EdgeStableCount(opponent, opp, own);
    if (alpha >= 64 - 2 * edge) return true;
    const int upper = 64 - 2 * TallyStableDiscs(opponent, opp, own);
    if (upper < *beta) *beta = upper + 1;
    return alpha >= upper;
}

// A table entry settles the call when it holds an exact endgame result of this depth for a move that is
// still legal, or a bound beyond the window.
inline bool TableAnswers(const TableEntry& entry, int empties, int side, int alpha, int beta) {
    if (entry.draft != empties || entry.selectivity != 0 || !(entry.flags & TT_ENDGAME)) return false;
    if (!((entry.flags & TT_EXACT) || ((entry.flags & TT_LOWER) && entry.score >= beta) ||
          ((entry.flags & TT_UPPER) && entry.score <= alpha)))
        return false;
    return ValidateMove(entry.moves[0], side) != 0;
}

// Whether a solver's value is a cut-off (a lower bound) or the value of all its moves.
enum ResultKind : int { ALL_MOVES = 0, CUT_OFF = 1 };

inline void StoreResult(int value, int move, int alpha_at_entry, int cut_off, int empties) {
    int flags = TT_ENDGAME | TT_UPPER;
    if (cut_off)
        flags = TT_ENDGAME | TT_LOWER;
    else if (value > alpha_at_entry)
        flags = TT_ENDGAME | TT_EXACT;
    StoreTransposition(ENDGAME_SLOTS, value, move, flags, empties, SELECTIVITY_EXACT);
}

// The last empty square after the mover's move: t is the mover's lead less one, own and opp the masks
// after the move (the opponent fills next).
inline int LastSquareValue(int last, DiscMask own, DiscMask opp, int t, int alpha, int beta) {
    if (alpha < t - 2) {
        const int turned = last_flip_counters[last](opp.upper, opp.lower);
        if (turned > 0) return t - 2 * turned;
    } else if (last_capture_tests[last](opp.upper, opp.lower)) {
        return alpha; // any reply scores t - 2 or less
    }
    // The opponent passes; the mover fills the square if it can.
    if (t >= 0) {
        int value = t + 2;
        if (value < beta) value += 2 * last_flip_counters[last](own.upper, own.lower);
        return value;
    }
    if (t < beta) {
        const int turned = last_flip_counters[last](own.upper, own.lower);
        if (turned > 0) return t + 2 * turned + 2;
    }
    return t;
}

// Plays node's square (already made on the masks, the mover's new mask in kernel_new_own) and searches
// the child with the parity solvers.
inline int SearchParityChild(EmptySquare* node, DiscMask opp, int flips, int alpha, int beta, int side,
                             int empties, int disc_diff) {
    const DiscMask new_own = solver.kernel_new_own;
    const DiscMask new_opp = Without(opp, new_own);
    const int child_diff = -(disc_diff + 2 * flips + 1);
    int value;
    UnlinkEmpty(node);
    if (empties == 5) {
        const EmptySquare* a = empty_list.empties_head.next;
        const EmptySquare* b = a->next;
        const EmptySquare* c = b->next;
        const EmptySquare* d = c->next;
        value = -SolveFourEmpties(new_opp, new_own, a->square, b->square, c->square, d->square, -beta, -alpha,
                                  child_diff, PASS_ALLOWED);
    } else {
        empty_list.region_parity ^= node->region;
        value = -SolveByParity(new_opp, new_own, -beta, -alpha, OpponentOf(side), empties - 1, child_diff,
                               PASS_ALLOWED);
        empty_list.region_parity ^= node->region;
    }
    RelinkEmpty(node);
    return value;
}

constexpr int kNoValue = -SCORE_SENTINEL;

// The window of a search with its best value and move so far.
struct SearchState {
    int alpha;
    int beta;
    int best;
    int best_square;
};

// Takes a searched move's value; true at a cut-off (the move is then the best one).
inline bool Improve(SearchState* search, int value, int square) {
    if (value <= search->best) return false;
    search->best = value;
    search->best_square = square;
    if (value <= search->alpha) return false;
    if (value >= search->beta) return true;
    search->alpha = value;
    return false;
}

// The parity solvers' move order: the squares of quadrants with an odd number of empties first, then the
// others, each group in list order; skip (the cache move, already searched) is left out. True at a
// cut-off.
inline bool SearchParityPasses(DiscMask own, DiscMask opp, const EmptySquare* skip, int side, int empties,
                               int disc_diff, SearchState* search) {
    const int parity = empty_list.region_parity;
    for (int odd = 1; odd >= 0; --odd) {
        if (odd && parity == 0) continue;
        for (EmptySquare* node = empty_list.empties_head.next; node != nullptr; node = node->next) {
            if (node == skip || ((node->region & parity) != 0) != (odd != 0)) continue;
            const int flips = PlayOnMasks(node->square, own, opp);
            if (flips == 0) continue;
            const int value =
                SearchParityChild(node, opp, flips, search->alpha, search->beta, side, empties, disc_diff);
            if (Improve(search, value, node->square)) return true;
        }
    }
    return false;
}

// No legal move: with a pass allowed, the opponent's search of the same position (opponent_search, whose
// value is negated here; the hashed solvers flip the side to move in the position hash around it), else
// the game is over. Either way the side to move has no move to report.
template <typename Search>
inline int PassOrGameEnd(int allow_pass, bool hashed, int disc_diff, int empties,
                         const Search& opponent_search) {
    int value;
    if (!allow_pass) {
        value = FinalScore(disc_diff, empties);
    } else {
        if (hashed) pos.hash_hi ^= hashing.side_toggle_hi, pos.hash_lo ^= hashing.side_toggle_lo;
        value = -opponent_search();
        if (hashed) pos.hash_hi ^= hashing.side_toggle_hi, pos.hash_lo ^= hashing.side_toggle_lo;
    }
    solver.solver_best_move = PASS_MOVE;
    return value;
}

// One square of the three- and four-empties solvers: best so far, the cut-off and alpha as the fixed
// order demands. Returns true at a cut-off (best holds the value).
inline bool TakeValue(int value, int* best, int* alpha, int beta) {
    if (value > *best) {
        *best = value;
        if (value >= beta) return true;
        if (value > *alpha) *alpha = value;
    }
    return false;
}

} // namespace

const std::array<DiscMask, 100> neighbour_masks = MakeNeighbourMasks();

bool EndgameStopPending() {
    return polling.search_aborted != 0 || TimeAbortRequested() != 0;
}

bool PollEndgameStop() {
    const double nodes = BigCountValue(&counters.node_count);
    if (nodes - midgame_state.nodes_at_last_poll >= ENDGAME_POLL_INTERVAL) {
        midgame_state.nodes_at_last_poll = nodes;
        ElapsedMoveTime();
        if (texts.print_progress) FlushTimedOutput();
        PollAbort();
    }
    return EndgameStopPending();
}

bool StableDiscCut(DiscMask own, DiscMask opp, int side, int alpha, int* beta) {
    return StabilityCut(own, opp, side, alpha, beta);
}

void ClearBestMoveCache() {
    for (BestMoveCacheEntry& entry : move_cache.best_move_cache) entry.check = 0;
}

int PlayOnMasks(int square, DiscMask own, DiscMask opp) {
    const DiscMask& near = neighbour_masks[square];
    if (((opp.upper & near.upper) | (opp.lower & near.lower)) == 0) return 0;
    return move_kernels[square](own.upper, own.lower, opp.upper, opp.lower);
}

namespace {

#if defined(__GNUC__)
#define SOLVER_EXPAND __attribute__((always_inline)) inline
#else
#define SOLVER_EXPAND inline
#endif

// One square of the fixed-order solvers: when the mover can play it, value gets the negated result of
// child (called with the masks and the disc difference of the position after the move).
template <typename Child>
SOLVER_EXPAND bool TryFixedMove(int square, DiscMask own, DiscMask opp, int disc_diff, const Child& child,
                                int* value) {
    const int flips = PlayOnMasks(square, own, opp);
    if (flips == 0) return false;
    const DiscMask new_own = solver.kernel_new_own;
    *value = -child(Without(opp, new_own), new_own, -(disc_diff + 2 * flips + 1));
    return true;
}

// The two-empties solver is small and called up to three times per three-empties node: it is expanded
// in place there.
SOLVER_EXPAND int TwoEmpties(DiscMask own, DiscMask opp, int square1, int square2, int alpha, int beta,
                             int disc_diff, int allow_pass) {
    // The node counts; nothing found yet.
    CountNode();
    int best = kNoValue;
    // Each square in turn, the other settled by its counter. After the move, the child's disc difference is
    // -(t + 1) with t the mover's lead less one.
    int value;
    const auto last_is = [&](int last) {
        return [&, last](DiscMask child_own, DiscMask child_opp, int child_diff) {
            CountNode();
            return -LastSquareValue(last, child_opp, child_own, -child_diff - 1, alpha, beta);
        };
    };
    if (TryFixedMove(square1, own, opp, disc_diff, last_is(square2), &value)) {
        if (value > alpha) {
            if (value >= beta) return value;
            alpha = value;
        }
        best = value;
    }
    if (TryFixedMove(square2, own, opp, disc_diff, last_is(square1), &value))
        return value > best ? value : best;
    if (best != kNoValue) return best;
    // Neither square: a pass, or the game's end.
    if (allow_pass)
        return -SolveTwoEmpties(opp, own, square1, square2, -beta, -alpha, -disc_diff, AFTER_PASS);
    return FinalScore(disc_diff, 2);
}

} // namespace

int SolveTwoEmpties(DiscMask own, DiscMask opp, int square1, int square2, int alpha, int beta, int disc_diff,
                    int allow_pass) {
    return TwoEmpties(own, opp, square1, square2, alpha, beta, disc_diff, allow_pass);
}

int SolveThreeEmpties(DiscMask own, DiscMask opp, int square1, int square2, int square3, int alpha, int beta,
                      int disc_diff, int allow_pass) {
    CountNode();
    int best = kNoValue;
    int value;
    // Each square leaves the other two in their given order.
    const auto two_of = [&](int a, int b) {
        return [&, a, b](DiscMask child_own, DiscMask child_opp, int child_diff) {
            return TwoEmpties(child_own, child_opp, a, b, -beta, -alpha, child_diff, PASS_ALLOWED);
        };
    };
    if (TryFixedMove(square1, own, opp, disc_diff, two_of(square2, square3), &value) &&
        TakeValue(value, &best, &alpha, beta))
        return best;
    if (TryFixedMove(square2, own, opp, disc_diff, two_of(square1, square3), &value) &&
        TakeValue(value, &best, &alpha, beta))
        return best;
    if (TryFixedMove(square3, own, opp, disc_diff, two_of(square1, square2), &value))
        return value > best ? value : best;
    if (best != kNoValue) return best;
    if (allow_pass)
        return -SolveThreeEmpties(opp, own, square1, square2, square3, -beta, -alpha, -disc_diff, AFTER_PASS);
    return FinalScore(disc_diff, 3);
}

int SolveFourEmpties(DiscMask own, DiscMask opp, int square1, int square2, int square3, int square4,
                     int alpha, int beta, int disc_diff, int allow_pass) {
    CountNode();
    int best = kNoValue;
    int value;
    // Each square leaves the other three in their given order.
    const auto three_of = [&](int a, int b, int c) {
        return [&, a, b, c](DiscMask child_own, DiscMask child_opp, int child_diff) {
            return SolveThreeEmpties(child_own, child_opp, a, b, c, -beta, -alpha, child_diff, PASS_ALLOWED);
        };
    };
    if (TryFixedMove(square1, own, opp, disc_diff, three_of(square2, square3, square4), &value) &&
        TakeValue(value, &best, &alpha, beta))
        return best;
    if (TryFixedMove(square2, own, opp, disc_diff, three_of(square1, square3, square4), &value) &&
        TakeValue(value, &best, &alpha, beta))
        return best;
    if (TryFixedMove(square3, own, opp, disc_diff, three_of(square1, square2, square4), &value) &&
        TakeValue(value, &best, &alpha, beta))
        return best;
    if (TryFixedMove(square4, own, opp, disc_diff, three_of(square1, square2, square3), &value))
        return value > best ? value : best;
    if (best != kNoValue) return best;
    if (allow_pass)
        return -SolveFourEmpties(opp, own, square1, square2, square3, square4, -beta, -alpha, -disc_diff,
                                 AFTER_PASS);
    return FinalScore(disc_diff, 4);
}

int SolveByParity(DiscMask own, DiscMask opp, int alpha, int beta, int side, int empties, int disc_diff,
                  int allow_pass) {
    // The node counts; the stability cut.
    CountNode();
    if (alpha >= StabilityThreshold(empties) && StabilityCut(own, opp, side, alpha, &beta)) {
        solver.solver_best_move = PASS_MOVE;
        return alpha;
    }
    // Odd quadrants first, then even ones.
    SearchState search{alpha, beta, kNoValue, PASS_MOVE};
    if (SearchParityPasses(own, opp, nullptr, side, empties, disc_diff, &search)) {
        solver.solver_best_move = search.best_square;
        return search.best;
    }
    // No legal move: a pass, or the game's end.
    if (search.best == kNoValue) {
        return PassOrGameEnd(allow_pass, false, disc_diff, empties, [&] {
            return SolveByParity(opp, own, -beta, -alpha, OpponentOf(side), empties, -disc_diff, AFTER_PASS);
        });
    }
    solver.solver_best_move = search.best_square;
    return search.best;
}

int SolveByParityHashed(DiscMask own, DiscMask opp, int alpha, int beta, int side, int empties, int disc_diff,
                        int allow_pass) {
    // The node counts; the table; the stability cut.
    CountNode();
    const TableEntry entry = ProbeTransposition(ENDGAME_SLOTS);
    if (TableAnswers(entry, empties, side, alpha, beta)) {
        solver.solver_best_move = entry.moves[0];
        return entry.score;
    }
    const int alpha_at_entry = alpha;
    if (alpha >= StabilityThreshold(empties) && StabilityCut(own, opp, side, alpha, &beta)) {
        solver.solver_best_move = PASS_MOVE;
        return alpha;
    }
    // The cache move. The cache is keyed by the occupied squares alone.
    const uint32_t u = own.upper | opp.upper;
    const uint32_t l = own.lower | opp.lower;
    const uint32_t h = u ^ (u << 3) ^ (u >> 6) ^ (u >> 11) ^ (u >> 13) ^ (u >> 16) ^ (l << 4) ^ l ^ (l >> 3) ^
                       (l >> 5) ^ (l >> 11) ^ (l >> 16);
    const uint32_t index = h & 0xFFFF;
    const uint32_t check = h ^ u;
    const int cache_move =
        move_cache.best_move_cache[index].check == check ? move_cache.best_move_cache[index].move : PASS_MOVE;
    // The cache move first, when it is still an empty square and legal.
    SearchState search{alpha, beta, kNoValue, PASS_MOVE};
    EmptySquare* cached = nullptr;
    for (EmptySquare* node = empty_list.empties_head.next; node != nullptr && cache_move != PASS_MOVE;
         node = node->next) {
        if (node->square == cache_move) {
            cached = node;
            break;
        }
    }
    const int cache_flips = cached != nullptr ? PlayOnMasks(cache_move, own, opp) : 0;
    if (cache_flips > 0) {
        const int value =
            SearchParityChild(cached, opp, cache_flips, search.alpha, search.beta, side, empties, disc_diff);
        if (Improve(&search, value, cache_move)) {
            solver.solver_best_move = cache_move;
            StoreResult(value, cache_move, alpha_at_entry, CUT_OFF, empties);
            return value;
        }
    } else {
        cached = nullptr;
    }
    // The two parity passes over the other squares; a cut-off is cached.
    if (SearchParityPasses(own, opp, cached, side, empties, disc_diff, &search)) {
        solver.solver_best_move = search.best_square;
        StoreResult(search.best, search.best_square, alpha_at_entry, CUT_OFF, empties);
        move_cache.best_move_cache[index] = BestMoveCacheEntry{search.best_square, check};
        return search.best;
    }
    // No legal move: a pass, or the game's end; else the best value stored.
    if (search.best == kNoValue) {
        return PassOrGameEnd(allow_pass, true, disc_diff, empties, [&] {
            return SolveByParityHashed(opp, own, -beta, -alpha, OpponentOf(side), empties, -disc_diff,
                                       AFTER_PASS);
        });
    }
    solver.solver_best_move = search.best_square;
    StoreResult(search.best, search.best_square, alpha_at_entry, ALL_MOVES, empties);
    return search.best;
}

namespace {

// A move of the fastest-first solver: its empty square, the masks after it and its ordering score.
struct FastestFirstMove {
    EmptySquare* node;
    DiscMask own;
    DiscMask opp;
    int flips;
    int score;
};

// The fastest-first solver's ordering pass: the fewer (weighted) replies a move leaves, the
// earlier it is searched; the table's move and moves into regions of odd parity weigh more. A count of
// replies stops once it can no longer beat the first move's score. Returns the number of legal moves.
inline int OrderFastestFirst(DiscMask own, DiscMask opp, int hash_move, FastestFirstMove moves[kMaxMoves]) {
    int count = 0;
    int first_score = 0;
    for (EmptySquare* node = empty_list.empties_head.next; node != nullptr && count < kMaxMoves;
         node = node->next) {
        const int flips = PlayOnMasks(node->square, own, opp);
        if (flips == 0) continue;
        CountNode();
        FastestFirstMove& move = moves[count];
        move.node = node;
        move.flips = flips;
        move.own = solver.kernel_new_own;
        move.opp = Without(opp, move.own);
        int weight = fastest_first_weights[(node->region & empty_list.region_parity) != 0][node->square];
        if (node->square == hash_move) weight += 128;
        const int cut_off = count == 0 ? weight + SCORE_SENTINEL : weight - first_score;
        node->prev->next = node->next;
        const int replies =
            CountWeightedReplies(empty_list.empties_head.next, empty_list.region_parity ^ node->region,
                                 move.opp.upper, move.opp.lower, move.own.upper, move.own.lower, cut_off);
        node->prev->next = node;
        move.score = weight - replies;
        if (count == 0) first_score = move.score;
        ++count;
    }
    return count;
}

// Brings the highest-scored move from searched on (the earliest on ties) to place searched.
inline const FastestFirstMove& PickFastestFirst(FastestFirstMove moves[kMaxMoves], int searched, int count) {
    int pick = searched;
    for (int i = searched + 1; i < count; ++i)
        if (moves[i].score > moves[pick].score) pick = i;
    if (pick != searched) {
        const FastestFirstMove chosen = moves[pick];
        for (int i = pick; i > searched; --i) moves[i] = moves[i - 1];
        moves[searched] = chosen;
    }
    return moves[searched];
}

// The move made on the global board and the position hash too (the table's keys), and its square taken
// off the empties list; the discs it flipped and the change of the hash are what taking it back needs.
struct MadeMove {
    int flips;
    uint32_t hash_change_hi;
    uint32_t hash_change_lo;
};

inline MadeMove PlayFastestFirst(const FastestFirstMove& move, int side, int opponent) {
    const int square = move.node->square;
    const int flips = CaptureDiscsHashed(square, side, opponent);
    assert(flips == move.flips);
    pos.board[square] = side;
    const MadeMove made{flips, pos.pending_flip_hi ^ hashing.colour_code_hi[side][square],
                        pos.pending_flip_lo ^ hashing.colour_code_lo[side][square]};
    pos.hash_hi ^= made.hash_change_hi;
    pos.hash_lo ^= made.hash_change_lo;
    UnlinkEmpty(move.node);
    empty_list.region_parity ^= move.node->region;
    return made;
}

inline void TakeBackFastestFirst(const FastestFirstMove& move, int opponent, MadeMove made) {
    RestoreFlips(made.flips, opponent);
    pos.hash_hi ^= made.hash_change_hi;
    pos.hash_lo ^= made.hash_change_lo;
    pos.board[move.node->square] = SQ_EMPTY;
    RelinkEmpty(move.node);
    empty_list.region_parity ^= move.node->region;
}

} // namespace

int SolveFastestFirst(DiscMask own, DiscMask opp, int alpha, int beta, int side, int empties, int disc_diff,
                      int allow_pass) {
    // Below 9 empties the parity solver with its cache.
    if (empties < 9) return SolveByParityHashed(own, opp, alpha, beta, side, empties, disc_diff, allow_pass);
    // The node counts; the poll; the table, whose move is the hash move; the stability cut. (A solve of
    // many empties can take long: it polls for a stop and, once stopped, gives up without storing
    // anything.)
    CountNode();
    const bool polled = empties >= SOLVER_POLL_EMPTIES;
    if (polled && PollEndgameStop()) {
        solver.solver_best_move = PASS_MOVE;
        return alpha;
    }
    const TableEntry entry = ProbeTransposition(ENDGAME_SLOTS);
    if (TableAnswers(entry, empties, side, alpha, beta)) {
        solver.solver_best_move = entry.moves[0];
        return entry.score;
    }
    const int hash_move = entry.draft == empties ? entry.moves[0] : NO_TABLE_MOVE;
    const int alpha_at_entry = alpha;
    if (alpha >= StabilityThreshold(empties) && StabilityCut(own, opp, side, alpha, &beta)) {
        solver.solver_best_move = PASS_MOVE;
        return alpha;
    }
    // Ordering pass.
    FastestFirstMove moves[kMaxMoves];
    const int count = OrderFastestFirst(own, opp, hash_move, moves);
    // No legal move: a pass, or the game's end.
    const int opponent = OpponentOf(side);
    if (count == 0) {
        return PassOrGameEnd(allow_pass, true, disc_diff, empties, [&] {
            return SolveFastestFirst(opp, own, -beta, -alpha, opponent, empties, -disc_diff, AFTER_PASS);
        });
    }
    // In falling score order (the earliest on ties), each with the full window.
    SearchState search{alpha, beta, kNoValue, PASS_MOVE};
    for (int searched = 0; searched < count; ++searched) {
        const FastestFirstMove& move = PickFastestFirst(moves, searched, count);
        const int square = move.node->square;
        const MadeMove made = PlayFastestFirst(move, side, opponent);
        const int value = -SolveFastestFirst(move.opp, move.own, -search.beta, -search.alpha, opponent,
                                             empties - 1, -(disc_diff + 2 * made.flips + 1), PASS_ALLOWED);
        TakeBackFastestFirst(move, opponent, made);
        if (polled && EndgameStopPending()) {
            solver.solver_best_move = PASS_MOVE;
            return alpha;
        }
        if (Improve(&search, value, square)) {
            solver.solver_best_move = square;
            StoreResult(value, square, alpha_at_entry, CUT_OFF, empties);
            return value;
        }
    }
    // The best value stored.
    solver.solver_best_move = search.best_square;
    StoreResult(search.best, search.best_square, alpha_at_entry, ALL_MOVES, empties);
    return search.best;
}

int SolveBoardPosition(const int* board_cells, int alpha, int beta, int side, int empties, int disc_diff,
                       int allow_pass) {
    DiscMask own, opp;
    BoardToMasks(board_cells, side, &own, &opp);
    if (empties < 9) return SolveByParity(own, opp, alpha, beta, side, empties, disc_diff, allow_pass);
    assert(board_cells == pos.board); // the 9-12 solver plays its moves on the global board
    return SolveFastestFirst(own, opp, alpha, beta, side, empties, disc_diff, allow_pass);
}
