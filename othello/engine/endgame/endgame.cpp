// The bitboard endgame solver. Every search here is fail-soft alpha-beta: a value at or above beta is a
// lower bound, at or below alpha an upper bound, inside the window exact. A child is always searched with
// the window (-beta, -alpha) and the disc difference -(disc_diff + 2 * flips + 1).
//
// The solvers are split by the number of empty squares because the best trade-off between ordering
// effort and node count changes fast near the end: from 9 empties on, moves are ordered by the
// opponent's weighted mobility and results go to the transposition table; at 8 a small cache of best
// moves keyed by the occupied squares replaces most of the ordering; below, moves into quadrants with an
// odd number of empties come first (last_empties.h); with 4 or fewer the squares are tried in the order
// given, and the last square is settled by a counter.
//
// Inside, a solve works on the two sides' 64-bit sets, the numbered empty squares (last_empties.h) and the
// position hash as values passed down the recursion: a move changes them in registers and taking it back
// costs nothing. The board, the empties list and the hash words are read at the hand-off and never
// written, so they are as the caller left them; a table move is checked on the sets, which hold what the
// board holds. Nothing allocates.
#include "othello/engine/endgame/endgame.h"

#include <cassert>

#include "othello/engine/core/bit_hash.h"
#include "othello/engine/core/bit_moves.h"
#include "othello/engine/core/bitboard.h"
#include "othello/engine/core/counters.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/endgame/kernels.h"
#include "othello/engine/endgame/last_empties.h"
#include "othello/engine/endgame/mobility.h"
#include "othello/engine/endgame/move_weights.h"
#include "othello/engine/endgame/solver_build.h"
#include "othello/engine/endgame/stable.h"
#include "othello/engine/search/abort.h"
#include "othello/engine/search/midgame.h"
#include "othello/engine/search/text.h"
#include "othello/engine/search/time_control.h"

// The data of the two builds is the portable build's (solver_build.h).
#if !defined(SOLVER_BIT_EXTRACT_BUILD)
BestMoveCache move_cache;
#endif

SOLVER_BUILD_BEGIN

namespace {

using last_empties::SolveSquares;

// fastest_first_weights by bit index.
constexpr bit_moves::BitIndexedPair kOrderWeights = bit_moves::ByBitIndex(fastest_first_weights);

constexpr int kMaxMoves = 32; // more than any position has legal moves
constexpr int kNoValue = -SCORE_SENTINEL;

using bit_moves::Bit;
using bit_moves::SquareOfBit;

inline void CountNode() {
    ++counters.node_count.units;
}

// Both sides have passed: the empty squares go to the side that is ahead.
inline int FinalScore(int disc_diff, int empties) {
    if (disc_diff > 0) return disc_diff + empties;
    if (disc_diff < 0) return disc_diff - empties;
    return 0;
}

// ValidateMove on the sets: a board square inside the frame, empty, where the mover turns a disc.
inline bool LegalOnSets(int square, uint64_t own, uint64_t opp) {
    if (square < 11 || square > 88 || square % 10 == 0 || square % 10 == 9) return false;
    const int k = bit_moves::BitOfSquare(square);
    if (((own | opp) & Bit(k)) != 0) return false;
    bit_moves::Flipped turned;
    return PlayOnMasks(k, own, opp, &turned);
}

// A table slot settles the call when it holds an exact endgame result of this depth for a move that is
// still legal, or a bound beyond the window.
inline bool TableAnswers(const TranspositionSlot* slot, int empties, uint64_t own, uint64_t opp, int alpha,
                         int beta) {
    if (slot == nullptr || SlotDraft(*slot) != empties || SlotSelectivity(*slot) != 0) return false;
    const int flags = SlotFlags(*slot);
    if (!(flags & TT_ENDGAME)) return false;
    if (!((flags & TT_EXACT) || ((flags & TT_LOWER) && slot->score >= beta) ||
          ((flags & TT_UPPER) && slot->score <= alpha)))
        return false;
    return LegalOnSets(slot->moves[0], own, opp);
}

// Whether a solver's value is a cut-off (a lower bound) or the value of all its moves.
enum ResultKind : int { ALL_MOVES = 0, CUT_OFF = 1 };

inline void StoreResult(uint64_t hash, int value, int move, int alpha_at_entry, int cut_off, int empties) {
    int flags = TT_ENDGAME | TT_UPPER;
    if (cut_off)
        flags = TT_ENDGAME | TT_LOWER;
    else if (value > alpha_at_entry)
        flags = TT_ENDGAME | TT_EXACT;
    StoreTranspositionOf(ENDGAME_SLOTS, hash, value, move, flags, empties, SELECTIVITY_EXACT);
}

// The window of a search with its best value and move (a board square) so far.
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

// The 8-empties cache's key: a hash of the occupied squares alone.
struct CacheKey {
    uint32_t index;
    uint32_t check;
};

inline CacheKey CacheKeyOf(uint64_t occupied) {
    const uint32_t u = static_cast<uint32_t>(occupied >> 32);
    const uint32_t l = static_cast<uint32_t>(occupied);
    const uint32_t h = u ^ (u << 3) ^ (u >> 6) ^ (u >> 11) ^ (u >> 13) ^ (u >> 16) ^ (l << 4) ^ l ^ (l >> 3) ^
                       (l >> 5) ^ (l >> 11) ^ (l >> 16);
    return CacheKey{h & 0xFFFF, h ^ u};
}

// The parity solver with the table and the best-move cache (8 empties); *best_move gets a board square
// or PASS_MOVE.
int SolveHashed(uint64_t own, uint64_t opp, const SolveSquares& list, uint64_t present, int parity, int alpha,
                int beta, int empties, int disc_diff, bool allow_pass, uint64_t hash, int* best_move) {
    // The node counts; the table; the stability cut.
    CountNode();
    const TranspositionSlot* slot = FindTransposition(ENDGAME_SLOTS, hash);
    if (TableAnswers(slot, empties, own, opp, alpha, beta)) {
        *best_move = slot->moves[0];
        return slot->score;
    }
    const int alpha_at_entry = alpha;
    if (alpha >= StabilityThreshold(empties) && StableCutBits(own, opp, alpha, &beta)) {
        *best_move = PASS_MOVE;
        return alpha;
    }
    // The cache move first, when it is still an empty square and legal.
    const CacheKey key = CacheKeyOf(own | opp);
    const BestMoveCacheEntry& cached_entry = move_cache.best_move_cache[key.index];
    const int cache_move = cached_entry.check == key.check ? cached_entry.move : PASS_MOVE;
    SearchState search{alpha, beta, kNoValue, PASS_MOVE};
    uint64_t skip = 0;
    for (uint64_t rest = present; rest != 0 && cache_move != PASS_MOVE; rest &= rest - 1) {
        const int i = __builtin_ctzll(rest);
        if (SquareOfBit(list.square[i]) != cache_move) continue;
        const int k = list.square[i];
        bit_moves::Flipped turned;
        if (!PlayOnMasks(k, own, opp, &turned)) break;
        skip = Bit(i);
        const int value = last_empties::SearchParityMove(own, opp, list, present, empties, parity, i, turned,
                                                         search.alpha, search.beta, disc_diff);
        if (Improve(&search, value, cache_move)) {
            *best_move = cache_move;
            StoreResult(hash, value, cache_move, alpha_at_entry, CUT_OFF, empties);
            return value;
        }
        break;
    }
    // The two parity passes over the other squares; a cut-off is cached.
    const bool cut = last_empties::ForEachParityMove(
        own, opp, list, present & ~skip, parity, [&](int i, int k, const bit_moves::Flipped& turned) {
            const int value = last_empties::SearchParityMove(own, opp, list, present, empties, parity, i,
                                                             turned, search.alpha, search.beta, disc_diff);
            return Improve(&search, value, SquareOfBit(k));
        });
    if (cut) {
        *best_move = search.best_square;
        StoreResult(hash, search.best, search.best_square, alpha_at_entry, CUT_OFF, empties);
        move_cache.best_move_cache[key.index] = BestMoveCacheEntry{search.best_square, key.check};
        return search.best;
    }
    // No legal move: a pass, or the game's end; else the best value stored.
    if (search.best == kNoValue) {
        *best_move = PASS_MOVE;
        if (!allow_pass) return FinalScore(disc_diff, empties);
        int child_best;
        return -SolveHashed(opp, own, list, present, parity, -beta, -alpha, empties, -disc_diff, false,
                            hash ^ hashing.side_toggle_bits, &child_best);
    }
    *best_move = search.best_square;
    StoreResult(hash, search.best, search.best_square, alpha_at_entry, ALL_MOVES, empties);
    return search.best;
}

// A move of the fastest-first solver: its number, the discs it turns and its ordering score.
struct FastestFirstMove {
    int number;
    int score;
    bit_moves::Flipped turned;
};

// The fastest-first solver's ordering pass: the fewer (weighted) replies a move leaves, the earlier it is
// searched; the table's move and moves into regions of odd parity weigh more. A count of replies stops
// once it can no longer beat the first move's score. Then the moves in falling score order, the earliest
// first on ties. Returns the number of legal moves.
inline int OrderFastestFirst(uint64_t own, uint64_t opp, const SolveSquares& list, uint64_t present,
                             int parity, int hash_move, FastestFirstMove moves[kMaxMoves]) {
    int count = 0;
    int first_score = 0;
    const uint64_t odd = list.in_parity[parity];
    for (uint64_t rest = present; rest != 0 && count < kMaxMoves; rest &= rest - 1) {
        const int i = __builtin_ctzll(rest);
        const int k = list.square[i];
        bit_moves::Flipped turned;
        if (!PlayOnMasks(k, own, opp, &turned)) continue;
        CountNode();
        const uint64_t new_own = own | turned.discs | Bit(k);
        const uint64_t new_opp = opp & ~turned.discs;
        int weight = kOrderWeights.by_bit[(odd >> i) & 1][k];
        if (SquareOfBit(k) == hash_move) weight += 128;
        const int cut_off = count == 0 ? weight + SCORE_SENTINEL : weight - first_score;
        const int replies = CountWeightedReplies(
            list, present & ~Bit(i), parity ^ last_empties::QuadrantBit(k), new_opp, new_own, cut_off);
        // In place by falling score: a move goes behind every move of its score or more.
        FastestFirstMove move{i, weight - replies, turned};
        if (count == 0) first_score = move.score;
        int at = count++;
        for (; at > 0 && moves[at - 1].score < move.score; --at) moves[at] = moves[at - 1];
        moves[at] = move;
    }
    return count;
}

// The fastest-first solver (9 or more empties); *best_move gets a board square or PASS_MOVE.
int SolveFastest(uint64_t own, uint64_t opp, const SolveSquares& list, uint64_t present, int parity,
                 int alpha, int beta, int side, int empties, int disc_diff, bool allow_pass, uint64_t hash,
                 int* best_move) {
    // Below 9 empties the parity solver with its cache.
    if (empties < 9)
        return SolveHashed(own, opp, list, present, parity, alpha, beta, empties, disc_diff, allow_pass, hash,
                           best_move);
    // The node counts; the poll; the table, whose move is the hash move; the stability cut. (A solve of
    // many empties can take long: it polls for a stop and, once stopped, gives up without storing
    // anything.)
    CountNode();
    const bool polled = empties >= SOLVER_POLL_EMPTIES;
    if (polled && PollEndgameStop()) {
        *best_move = PASS_MOVE;
        return alpha;
    }
    const TranspositionSlot* slot = FindTransposition(ENDGAME_SLOTS, hash);
    if (TableAnswers(slot, empties, own, opp, alpha, beta)) {
        *best_move = slot->moves[0];
        return slot->score;
    }
    const int hash_move = slot != nullptr && SlotDraft(*slot) == empties ? slot->moves[0] : NO_TABLE_MOVE;
    const int alpha_at_entry = alpha;
    if (alpha >= StabilityThreshold(empties) && StableCutBits(own, opp, alpha, &beta)) {
        *best_move = PASS_MOVE;
        return alpha;
    }
    // Ordering pass.
    FastestFirstMove moves[kMaxMoves];
    const int count = OrderFastestFirst(own, opp, list, present, parity, hash_move, moves);
    // No legal move: a pass, or the game's end.
    const int opponent = OpponentOf(side);
    if (count == 0) {
        *best_move = PASS_MOVE;
        if (!allow_pass) return FinalScore(disc_diff, empties);
        int child_best;
        return -SolveFastest(opp, own, list, present, parity, -beta, -alpha, opponent, empties, -disc_diff,
                             false, hash ^ hashing.side_toggle_bits, &child_best);
    }
    // In falling score order, each with the full window. The next move's table bucket is fetched while
    // the current one is searched.
    const uint64_t* colour_codes = hashing.colour_code_bits[side];
    const auto child_hash = [&](const FastestFirstMove& move) {
        const int k = list.square[move.number];
        return hash ^ colour_codes[k] ^ bit_hash::XorOfCodes(move.turned.discs, hashing.flip_code_bits);
    };
    SearchState search{alpha, beta, kNoValue, PASS_MOVE};
    uint64_t next_hash = child_hash(moves[0]);
    PrefetchTransposition(ENDGAME_SLOTS, next_hash);
    for (int searched = 0; searched < count; ++searched) {
        const FastestFirstMove& move = moves[searched];
        const int k = list.square[move.number];
        const uint64_t move_hash = next_hash;
        if (searched + 1 < count) {
            next_hash = child_hash(moves[searched + 1]);
            PrefetchTransposition(ENDGAME_SLOTS, next_hash);
        }
        int child_best;
        const int value = -SolveFastest(
            opp & ~move.turned.discs, own | move.turned.discs | Bit(k), list, present & ~Bit(move.number),
            parity ^ last_empties::QuadrantBit(k), -search.beta, -search.alpha, opponent, empties - 1,
            -(disc_diff + 2 * move.turned.count + 1), true, move_hash, &child_best);
        if (polled && EndgameStopPending()) {
            *best_move = PASS_MOVE;
            return alpha;
        }
        if (Improve(&search, value, SquareOfBit(k))) {
            *best_move = search.best_square;
            StoreResult(hash, value, search.best_square, alpha_at_entry, CUT_OFF, empties);
            return value;
        }
    }
    // The best value stored.
    *best_move = search.best_square;
    StoreResult(hash, search.best, search.best_square, alpha_at_entry, ALL_MOVES, empties);
    return search.best;
}

// The empties list's squares numbered for the solvers; returns the set of their numbers.
uint64_t NumberListedSquares(SolveSquares* list) {
    int squares[60];
    int count = 0;
    for (const EmptySquare* node = empty_list.empties_head.next; node != nullptr && count < 60;
         node = node->next)
        squares[count++] = bit_moves::BitOfSquare(node->square);
    return last_empties::NumberSquares(squares, count, list);
}

inline int ParitySolve(uint64_t own, uint64_t opp, int alpha, int beta, int empties, int disc_diff,
                       int allow_pass) {
    SolveSquares list;
    const uint64_t present = NumberListedSquares(&list);
    int best = -1;
    const int value = last_empties::SolveParity(own, opp, list, present, empties, empty_list.region_parity,
                                                alpha, beta, disc_diff, allow_pass != 0, &best);
    solver.solver_best_move = best >= 0 ? SquareOfBit(best) : PASS_MOVE;
    return value;
}

int SolveTwoEmptiesHere(DiscMask own, DiscMask opp, int square1, int square2, int alpha, int beta,
                        int disc_diff, int allow_pass) {
    return last_empties::SolveTwo(MaskBits(own), MaskBits(opp), bit_moves::BitOfSquare(square1),
                                  bit_moves::BitOfSquare(square2), alpha, beta, disc_diff, allow_pass != 0);
}

int SolveThreeEmptiesHere(DiscMask own, DiscMask opp, int square1, int square2, int square3, int alpha,
                          int beta, int disc_diff, int allow_pass) {
    return last_empties::SolveThree(MaskBits(own), MaskBits(opp), bit_moves::BitOfSquare(square1),
                                    bit_moves::BitOfSquare(square2), bit_moves::BitOfSquare(square3), alpha,
                                    beta, disc_diff, allow_pass != 0);
}

int SolveFourEmptiesHere(DiscMask own, DiscMask opp, int square1, int square2, int square3, int square4,
                         int alpha, int beta, int disc_diff, int allow_pass) {
    return last_empties::SolveFour(MaskBits(own), MaskBits(opp), bit_moves::BitOfSquare(square1),
                                   bit_moves::BitOfSquare(square2), bit_moves::BitOfSquare(square3),
                                   bit_moves::BitOfSquare(square4), alpha, beta, disc_diff, allow_pass != 0);
}

int SolveByParityHere(DiscMask own, DiscMask opp, int alpha, int beta, int /*side*/, int empties,
                      int disc_diff, int allow_pass) {
    return ParitySolve(MaskBits(own), MaskBits(opp), alpha, beta, empties, disc_diff, allow_pass);
}

int SolveByParityHashedHere(DiscMask own, DiscMask opp, int alpha, int beta, int /*side*/, int empties,
                            int disc_diff, int allow_pass) {
    SolveSquares list;
    const uint64_t present = NumberListedSquares(&list);
    return SolveHashed(MaskBits(own), MaskBits(opp), list, present, empty_list.region_parity, alpha, beta,
                       empties, disc_diff, allow_pass != 0, BoardHash(), &solver.solver_best_move);
}

int SolveFastestFirstHere(DiscMask own, DiscMask opp, int alpha, int beta, int side, int empties,
                          int disc_diff, int allow_pass) {
    SolveSquares list;
    const uint64_t present = NumberListedSquares(&list);
    return SolveFastest(MaskBits(own), MaskBits(opp), list, present, empty_list.region_parity, alpha, beta,
                        side, empties, disc_diff, allow_pass != 0, BoardHash(), &solver.solver_best_move);
}

int SolveBoardPositionHere(const int* board_cells, int alpha, int beta, int side, int empties, int disc_diff,
                           int allow_pass) {
    DiscMask own, opp;
    BoardToMasks(board_cells, side, &own, &opp);
    if (empties < 9)
        return ParitySolve(MaskBits(own), MaskBits(opp), alpha, beta, empties, disc_diff, allow_pass);
    return SolveFastestFirstHere(own, opp, alpha, beta, side, empties, disc_diff, allow_pass);
}

} // namespace

// This build's entry points.
extern const SolverEntries solver_entries = {
    SolveTwoEmptiesHere,     SolveThreeEmptiesHere, SolveFourEmptiesHere,  SolveByParityHere,
    SolveByParityHashedHere, SolveFastestFirstHere, SolveBoardPositionHere};

SOLVER_BUILD_END

#if !defined(SOLVER_BIT_EXTRACT_BUILD)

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

bool StableDiscCut(DiscMask own, DiscMask opp, int /*side*/, int alpha, int* beta) {
    return StableCutBits(MaskBits(own), MaskBits(opp), alpha, beta);
}

void ClearBestMoveCache() {
    for (BestMoveCacheEntry& entry : move_cache.best_move_cache) entry.check = 0;
}

#if defined(SOLVER_HAS_BIT_EXTRACT_BUILD)
namespace bit_extract_build {
extern const SolverEntries solver_entries;
} // namespace bit_extract_build
#endif

const SolverEntries& PortableSolver() {
    return portable_build::solver_entries;
}

const SolverEntries& BitExtractSolver() {
#if defined(SOLVER_HAS_BIT_EXTRACT_BUILD)
    return bit_extract_build::solver_entries;
#else
    return portable_build::solver_entries;
#endif
}

const SolverEntries& ChosenSolver() {
    static const SolverEntries& chosen = bit_moves::HasBitExtract() ? BitExtractSolver() : PortableSolver();
    return chosen;
}

int SolveTwoEmpties(DiscMask own, DiscMask opp, int square1, int square2, int alpha, int beta, int disc_diff,
                    int allow_pass) {
    return ChosenSolver().two_empties(own, opp, square1, square2, alpha, beta, disc_diff, allow_pass);
}

int SolveThreeEmpties(DiscMask own, DiscMask opp, int square1, int square2, int square3, int alpha, int beta,
                      int disc_diff, int allow_pass) {
    return ChosenSolver().three_empties(own, opp, square1, square2, square3, alpha, beta, disc_diff,
                                        allow_pass);
}

int SolveFourEmpties(DiscMask own, DiscMask opp, int square1, int square2, int square3, int square4,
                     int alpha, int beta, int disc_diff, int allow_pass) {
    return ChosenSolver().four_empties(own, opp, square1, square2, square3, square4, alpha, beta, disc_diff,
                                       allow_pass);
}

int SolveByParity(DiscMask own, DiscMask opp, int alpha, int beta, int side, int empties, int disc_diff,
                  int allow_pass) {
    return ChosenSolver().by_parity(own, opp, alpha, beta, side, empties, disc_diff, allow_pass);
}

int SolveByParityHashed(DiscMask own, DiscMask opp, int alpha, int beta, int side, int empties, int disc_diff,
                        int allow_pass) {
    return ChosenSolver().by_parity_hashed(own, opp, alpha, beta, side, empties, disc_diff, allow_pass);
}

int SolveFastestFirst(DiscMask own, DiscMask opp, int alpha, int beta, int side, int empties, int disc_diff,
                      int allow_pass) {
    return ChosenSolver().fastest_first(own, opp, alpha, beta, side, empties, disc_diff, allow_pass);
}

int SolveBoardPosition(const int* board_cells, int alpha, int beta, int side, int empties, int disc_diff,
                       int allow_pass) {
    return ChosenSolver().board_position(board_cells, alpha, beta, side, empties, disc_diff, allow_pass);
}

#endif
