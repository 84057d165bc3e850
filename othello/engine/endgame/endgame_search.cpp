// The endgame's node search. It works on the global board like the midgame search (so it can order moves
// by shallow midgame searches and share the transposition table with them) and hands every node with
// fewer than solver_handoff_empties empties to the bitboard solver, which is far faster down there. A
// node tries, in order: the stability bound, the hand-off, the table, the selective cut-offs, then its
// moves (the table's first, the others by their ordering scores). The root also writes its progress
// line and leaves its best move for the solve's phases (endgame_root).
#include "othello/engine/endgame/endgame_search.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "othello/engine/core/bitboard.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/counters.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/score.h"
#include "othello/engine/endgame/empties.h"
#include "othello/engine/endgame/endgame.h"
#include "othello/engine/endgame/endgame_report.h"
#include "othello/engine/search/cut_plan.h"
#include "othello/engine/search/midgame.h"

const double CUT_SIGMA_FACTOR[MAX_SELECTIVITY + 1] = {100.0, 2.0, 1.7, 1.4, 1.1, 0.8, 0.5};

int endgame_order_margin[ENDGAME_STAGES][ENDGAME_ORDER_DEPTHS];
int endgame_mobility_weight[MOBILITY_WEIGHT_COUNTS];

EndgameRootState endgame_root;

namespace {

// Nodes with fewer empties than this go to the bitboard solver (SetSolverHandoff; a setting that outlives
// games).
int solver_handoff_empties = SOLVER_HANDOFF_EMPTIES;

constexpr int STABILITY_CUT_ALPHA = 24; // the node search tries the stability bound from this alpha on
constexpr int MEASURED_DEPTHS = 9;      // shallow depths 0 .. 8 have their own ordering margins
constexpr double ORDER_SIGMA_SHARE = 0.45;
constexpr int DECIDED_EVALUATION = 7680; // 60 discs: beyond it a midgame value speaks of a decided game
constexpr int CUT_MOVE_SCORE = 10000000; // the child is already known to refute the window
constexpr int PROMISING_BONUS = 1000000;
constexpr int WINNING_BONUS = 2000000;
constexpr int CHILD_KNOWN_SCORE = 384;   // the child has an endgame entry of the right draft
constexpr int CHILD_LOWER_PENALTY = 640; // ... which says the move cannot beat alpha
constexpr int ORDERING_MARGIN = 1024;    // the ordering searches need precision down to alpha - 8 discs

inline bool AbortPending() {
    return EndgameStopPending();
}

inline int DiscsOf(int side) {
    return side == SQ_BLACK ? pos.black_discs[pos.placed_count] : pos.white_discs[pos.placed_count];
}

inline void TogglePass() {
    pos.hash_hi ^= hashing.side_toggle_hi;
    pos.hash_lo ^= hashing.side_toggle_lo;
}

// The final disc difference of a finished game: the empty squares go to the side ahead.
inline int FinishedScore(int own, int opp) {
    if (own > opp) return 64 - 2 * opp;
    if (own < opp) return 2 * own - 64;
    return 0;
}

inline bool ChildRefutes(const TableEntry& child, int empties, int selectivity, int beta) {
    // The child's value (its own point of view) is at most -beta: the move reaches beta.
    return (child.flags & TT_ENDGAME) != 0 && child.draft == empties - 1 &&
           child.selectivity <= selectivity && (child.flags & (TT_UPPER | TT_EXACT)) != 0 &&
           child.score <= -beta;
}

// A node's selective cut-offs: shallow midgame searches that predict the endgame value with a margin. Returns
// 1 with *value set when the node is settled (or the search stopped).
int TrySelectiveCuts(int depth, int side, int alpha, int beta, int selectivity, int allow_pass, int empties,
                     int* value) {
    const int stage = pos.placed_count;
    for (int k = 0; k < endgame_cut_count[stage]; k++) {
        const int d = endgame_cut_depths[stage][k];
        const int bias =
            static_cast<int>(std::ceil(SCORE_UNIT * static_cast<double>(endgame_stat_mean[stage][d])));
        const int spread = static_cast<int>(std::ceil(
            SCORE_UNIT * static_cast<double>(endgame_stat_sigma[stage][d]) * CUT_SIGMA_FACTOR[selectivity]));
        const int high = SCORE_UNIT * beta + bias + spread;
        int v = MidgameNodeSearch(depth, depth + d, side, high - 1, high, USE_TABLE, FULL_WIDTH, allow_pass);
        if (AbortPending()) return *value = ABORT_SCORE, 1;
        if (v >= high) {
            StoreTransposition(ENDGAME_SLOTS, alpha, search_state.pv[depth][depth], TT_ENDGAME | TT_LOWER,
                               empties, selectivity);
            return *value = beta, 1;
        }
        const int low = SCORE_UNIT * alpha + bias - spread;
        v = MidgameNodeSearch(depth, depth + d, side, low, low + 1, USE_TABLE, FULL_WIDTH, allow_pass);
        if (AbortPending()) return *value = ABORT_SCORE, 1;
        if (v <= low) {
            StoreTransposition(ENDGAME_SLOTS, beta, search_state.pv[depth][depth], TT_ENDGAME | TT_UPPER,
                               empties, selectivity);
            return *value = alpha, 1;
        }
    }
    return 0;
}

// The penalty for the opponent's replies to a move of a node (played: empties_after are left).
inline int MobilityPenalty(int opponent, int empties_after, int score) {
    const int penalty = endgame_mobility_weight[empties_after + 1] * CountMoves(opponent, empties_after);
    return score > WINNING_BONUS ? 2 * penalty : penalty;
}

// A node's generated moves: every legal move outside the hash list, scored for the search order. Returns the
// number of moves put into ply_moves (0 also after a stop, which *stopped reports).
int ScoreGeneratedMoves(int depth, int side, int alpha, int beta, int selectivity, int empties,
                        int order_depth, int midgame_move, const int* list, int list_count, bool* stopped) {
    const int opponent = OpponentOf(side);
    const int placed = pos.placed_count;
    const int* order = pos.move_order[placed];
    int* moves = pos.ply_moves[placed];
    int* scores = search_state.move_scores[placed];
    int count = 0;
    int promising = 0;
    int first_promising = -1;
    *stopped = false;
    for (int i = 0; i < 60; i++) {
        const int square = order[i];
        if (pos.board[square] != SQ_EMPTY || std::find(list, list + list_count, square) != list + list_count)
            continue;
        if (ApplyMove(side, square, HASH_UPDATED) == 0) continue;
        int score = 0;
        const TableEntry child = ProbeTransposition(ENDGAME_SLOTS);
        if ((child.flags & TT_ENDGAME) != 0 && child.draft == empties - 1) {
            score = CHILD_KNOWN_SCORE;
            if (ChildRefutes(child, empties, selectivity, beta))
                score = CUT_MOVE_SCORE;
            else if (child.selectivity <= selectivity && (child.flags & TT_LOWER) != 0 &&
                     child.score >= -alpha)
                score -= CHILD_LOWER_PENALTY;
        }
        if (score != CUT_MOVE_SCORE) {
            score -=
                MidgameNodeSearch(depth + 1, depth + order_depth, opponent, -SCORE_SENTINEL,
                                  ORDERING_MARGIN - SCORE_UNIT * alpha, USE_TABLE, SELECTIVE, PASS_ALLOWED);
            if (AbortPending()) {
                RetractMove(side, square);
                *stopped = true;
                return 0;
            }
        }
        const int threshold = std::min(
            SCORE_UNIT * alpha + endgame_order_margin[pos.placed_count][order_depth], DECIDED_EVALUATION);
        if (score > threshold || square == midgame_move) {
            score += score <= DECIDED_EVALUATION ? PROMISING_BONUS : WINNING_BONUS;
            if (promising == 0)
                first_promising = count; // its mobility is counted only when a rival appears
            else if (score < CUT_MOVE_SCORE)
                score -= MobilityPenalty(opponent, empties - 1, score);
            promising++;
        }
        RetractMove(side, square);
        scores[square] = score;
        moves[count++] = square;
    }
    if (promising >= 2 && scores[moves[first_promising]] < CUT_MOVE_SCORE) {
        const int square = moves[first_promising];
        ApplyMoveUnhashed(side, square);
        scores[square] -= MobilityPenalty(opponent, empties - 1, scores[square]);
        RetractMoveUnhashed(side, square);
    } else if (promising == 1) {
        scores[moves[first_promising]] = PROMISING_BONUS;
    }
    moves[count] = -1;
    pos.ply_move_count[placed] = count;
    return count;
}

// A node's stability bound: the opponent's stable discs hold the result at or below alpha (true), or lower
// beta.
bool StableBoardCut(int side, int alpha, int* beta) {
    DiscMask own_mask, opp_mask;
    BoardToMasks(pos.board, side, &own_mask, &opp_mask);
    return StableDiscCut(own_mask, opp_mask, side, alpha, beta);
}

// A node's hand-off: the bitboard solver takes the last empties. It names a move only when it tried one.
int SolveLastEmpties(int depth, int side, int alpha, int beta, int empties, int disc_diff, int allow_pass,
                     bool root_text) {
    BuildEmptiesList(pos.board);
    const int value = SolveBoardPosition(pos.board, alpha, beta, side, empties, disc_diff, allow_pass);
    if (solver.solver_best_move != PASS_MOVE) {
        search_state.pv[depth][depth] = solver.solver_best_move;
        search_state.pv_length[depth] = depth + 1;
    } else {
        search_state.pv_length[depth] = depth;
    }
    if (root_text) {
        AppendRootWindow();
        if (solver.solver_best_move != PASS_MOVE) AppendRootMove(solver.solver_best_move);
        AppendRootValue(value, alpha, beta);
    }
    return value;
}

// A node's table: an endgame entry of this many empties, no more selective than the search, whose legal move
// and bound settle the window, answers the node.
bool TableSettles(const TableEntry& entry, int empties, int selectivity, int side, int alpha, int beta) {
    return entry.draft == empties && entry.selectivity <= selectivity && (entry.flags & TT_ENDGAME) != 0 &&
           ValidateMove(entry.moves[0], side) &&
           ((entry.flags & TT_EXACT) != 0 || ((entry.flags & TT_LOWER) != 0 && entry.score >= beta) ||
            ((entry.flags & TT_UPPER) != 0 && entry.score <= alpha));
}

// A node's hash moves: the endgame entry's or, at the root without one, those of a midgame entry that
// is not yet decided; false when there are none. *midgame_move is the midgame entry's move (for the
// ordering of the generated moves).
bool HashMoves(const TableEntry& entry, int depth, int hash_moves[4], int* midgame_move) {
    const int* moves = entry.draft != 0 ? entry.moves : nullptr;
    const TableEntry midgame_entry = ProbeTransposition(MIDGAME_SLOTS);
    *midgame_move = midgame_entry.draft != 0 ? midgame_entry.moves[0] : NO_TABLE_MOVE;
    if (depth == 0 && entry.draft == 0 && midgame_entry.draft != 0 &&
        (midgame_entry.flags & TT_MIDGAME) != 0 && midgame_entry.score < DECIDED_EVALUATION)
        moves = midgame_entry.moves;
    if (moves == nullptr) return false;
    std::copy(moves, moves + 4, hash_moves);
    return true;
}

// A node's first moves: the legal hash moves, each once, tried before the generated ones; a move the table
// already knows to refute the window goes in front. Returns their number.
int FirstMoves(const int* hash_moves, int side, int empties, int selectivity, int beta, int first[4]) {
    int count = 0;
    if (hash_moves != nullptr) {
        for (int k = 0; k < 4; k++) {
            const int move = hash_moves[k];
            if (ValidateMove(move, side) && std::find(first, first + count, move) == first + count)
                first[count++] = move;
        }
    }
    for (int k = 1; k < count; k++) {
        ApplyMove(side, first[k], HASH_UPDATED);
        const TableEntry child = ProbeTransposition(ENDGAME_SLOTS);
        RetractMove(side, first[k]);
        if (ChildRefutes(child, empties, selectivity, beta)) std::rotate(first, first + k, first + k + 1);
    }
    return count;
}

// How deep a node's ordering searches look; the root looks two plies further, to an even depth.
int OrderingDepth(int empties, int depth) {
    int order_depth = empties < 15 ? 1 : empties < 20 ? 2 : empties < 24 ? 3 : empties < 30 ? 4 : 6;
    if (depth == 0) {
        order_depth += 2;
        if (order_depth % 2 != 0) order_depth++;
    }
    return order_depth;
}

// The value of a node's move on the board, the first with the full window, the others with a null
// window and, when the value falls inside the window and no stop is pending, once more (a selective search
// with the window open above).
int SearchEndgameMove(int k, int depth, int end_depth, int opponent, int alpha, int best, int beta,
                      int selectivity) {
    if (k == 0)
        return -EndgameNodeSearch(depth + 1, end_depth, opponent, -beta, -alpha, selectivity, PASS_ALLOWED);
    const int a = std::max(alpha, best);
    int value = -EndgameNodeSearch(depth + 1, end_depth, opponent, -a - 1, -a, selectivity, PASS_ALLOWED);
    if (value > a && value < beta && !AbortPending())
        value = -EndgameNodeSearch(depth + 1, end_depth, opponent, -beta,
                                   selectivity == 0 ? -value : SCORE_SENTINEL, selectivity, PASS_ALLOWED);
    return value;
}

// A node without a legal move passes, or, right after a pass, ends the game.
int PassOrFinish(int depth, int end_depth, int side, int alpha, int beta, int selectivity, int allow_pass) {
    const int opponent = OpponentOf(side);
    if (allow_pass) {
        TogglePass();
        const int value =
            -EndgameNodeSearch(depth, end_depth, opponent, -beta, -alpha, selectivity, AFTER_PASS);
        TogglePass();
        return value;
    }
    search_state.pv_length[depth] = depth;
    return FinishedScore(DiscsOf(side), DiscsOf(opponent));
}

// A move that improved the node goes to the front of its best moves (once), and its line becomes
// the node's.
inline void KeepImprovingMove(int depth, int move, int best_list[4], int* best_count) {
    const int* at = std::find(best_list, best_list + *best_count, move);
    PromoteBestMove(best_list, move, at == best_list + *best_count ? -1 : static_cast<int>(at - best_list),
                    best_count);
    AdoptChildLine(depth, move);
}

// At the root: a new best value strictly inside the window is an exact one the phases may use; the
// progress line shows the move's value.
void NoteRootMove(int value, bool improved, int k, int alpha, int beta) {
    if (improved && value > alpha && value < beta) {
        endgame_root.root_exact_found = 1;
        endgame_root.root_exact_score = value;
    }
    EndRootMove(value, improved, k, alpha, beta);
}

} // namespace

void BuildEndgameOrderTables() {
    for (int& weight : endgame_mobility_weight) weight = ENDGAME_MOBILITY_WEIGHT;
    // Stages without statistics take those of the nearest measured stage above them.
    for (int k = 0; k < MEASURED_DEPTHS; k++) {
        double mean = 0.0, sigma = 100.0;
        for (int stage = ENDGAME_STAGES - 1; stage >= 0; stage--) {
            if (endgame_stat_present[stage][k] != 0) {
                mean = static_cast<double>(endgame_stat_mean[stage][k]);
                sigma = ORDER_SIGMA_SHARE * static_cast<double>(endgame_stat_sigma[stage][k]);
            }
            endgame_order_margin[stage][k] = static_cast<int>(std::ceil(SCORE_UNIT * (mean + sigma)));
        }
    }
    for (int stage = 0; stage < ENDGAME_STAGES; stage++)
        for (int k = MEASURED_DEPTHS; k < ENDGAME_ORDER_DEPTHS; k++)
            endgame_order_margin[stage][k] = endgame_order_margin[stage][MEASURED_DEPTHS - 1];
}

void PromoteBestMove(int list[4], int move, int position, int* count) {
    int last;
    if (position >= 0 && position < *count) {
        last = position;
    } else {
        last = 3;
        if (*count < 4) ++*count;
    }
    for (int k = last; k > 0; k--) list[k] = list[k - 1];
    list[0] = move;
}

int ClampedEndgameSearch(int depth, int end_depth, int side, int alpha, int beta, int selectivity,
                         int allow_pass) {
    if (alpha < -63) alpha = -64;
    if (beta > 64) beta = 64;
    return EndgameNodeSearch(depth, end_depth, side, alpha, beta, selectivity, allow_pass);
}

int EndgameNodeSearch(int depth, int end_depth, int side, int alpha, int beta, int selectivity,
                      int allow_pass) {
    assert(depth >= 0 && depth + 1 < PV_SIZE);
    const int opponent = OpponentOf(side);
    const int empties = end_depth - depth;
    const int own = DiscsOf(side);
    const int opp = DiscsOf(opponent);
    const bool root_text = depth == 0 && GetHintMove() == 0;
    const int alpha_at_entry = alpha;
    // A root search starts its progress line with its window.
    if (depth == 0) StartRootProgress(alpha, beta);
    // The stability bound: the opponent's stable discs may already hold the result at or below alpha.
    if (alpha >= STABILITY_CUT_ALPHA && StableBoardCut(side, alpha, &beta)) {
        search_state.pv_length[depth] = depth;
        return alpha;
    }
    // The hand-off: the bitboard solver takes the last empties.
    if (empties < solver_handoff_empties) {
        assert(empties == 64 - own - opp);
        return SolveLastEmpties(depth, side, alpha, beta, empties, own - opp, allow_pass, root_text);
    }
    // The node counts; the table.
    counters.node_count.units++;
    const TableEntry entry = ProbeTransposition(ENDGAME_SLOTS);
    if (TableSettles(entry, empties, selectivity, side, alpha, beta)) {
        search_state.pv[depth][depth] = entry.moves[0];
        search_state.pv_length[depth] = depth + 1;
        if (root_text) AppendTableAnswer(entry);
        return entry.score;
    }
    // The moves' slots, which the ordering and the moves' searches probe, are fetched meanwhile.
    PrefetchChildSlots(ENDGAME_SLOTS, side);
    // Hash moves: the endgame entry's, or at the root the midgame's when there is no endgame entry.
    int hash_moves[4];
    int midgame_move = NO_TABLE_MOVE;
    const bool hashed = HashMoves(entry, depth, hash_moves, &midgame_move);
    // Selective cut-offs (not at the root, not in an exact search).
    if (depth > 0 && selectivity > 0) {
        int value = 0;
        if (TrySelectiveCuts(depth, side, alpha, beta, selectivity, allow_pass, empties, &value))
            return value;
    }
    // The moves: the hash moves first (a move the table already knows to refute the window in front),
    // then the generated moves by falling score of ordering searches this deep.
    const int order_depth = OrderingDepth(empties, depth);
    int first[4];
    const int first_count =
        FirstMoves(hashed ? hash_moves : nullptr, side, empties, selectivity, beta, first);
    int best_list[4] = {0, 0, 0, 0};
    int best_count = first_count;
    std::copy(first, first + first_count, best_list);
    bool stopped = false;
    const int generated = ScoreGeneratedMoves(depth, side, alpha, beta, selectivity, empties, order_depth,
                                              midgame_move, first, first_count, &stopped);
    if (stopped) return ABORT_SCORE;
    const int total = first_count + generated;
    // No legal move: a pass, or the end of the game.
    if (total == 0) return PassOrFinish(depth, end_depth, side, alpha, beta, selectivity, allow_pass);
    int best = -SCORE_SENTINEL;
    for (int k = 0; k < total; k++) {
        const int move = k < first_count ? first[k] : SelectBestMove(k - first_count, generated);
        // Poll every 25,000 nodes.
        if (PollEndgameStop()) return ABORT_SCORE;
        if (root_text) {
            if (k == 0) AppendRootWindow();
            AppendRootMove(move);
        }
        // The first move with the full window, the others with a null window and a re-search.
        ApplyMove(side, move, HASH_UPDATED);
        const int value = SearchEndgameMove(k, depth, end_depth, opponent, alpha, best, beta, selectivity);
        RetractMove(side, move);
        if (AbortPending()) return ABORT_SCORE;
        // A new best value; at the root, the phases' best move.
        const bool improved = value > best;
        if (improved) {
            best = value;
            if (depth == 0) endgame_root.root_best_move = move;
        }
        if (root_text) NoteRootMove(value, improved, k, alpha_at_entry, beta);
        // The best-move list and the node's line; a cut-off ends the node.
        if (improved) {
            KeepImprovingMove(depth, move, best_list, &best_count);
            if (best >= beta) {
                StoreTranspositionMoves(ENDGAME_SLOTS, best, best_list, TT_ENDGAME | TT_LOWER, empties,
                                        selectivity);
                return best;
            }
        } else if (k >= first_count && best_count < 4) {
            best_list[best_count++] = move;
        }
    }
    // The node's value stored.
    StoreTranspositionMoves(ENDGAME_SLOTS, best, best_list,
                            best > alpha_at_entry ? TT_ENDGAME | TT_EXACT : TT_ENDGAME | TT_UPPER, empties,
                            selectivity);
    return best;
}

void SetSolverHandoff(int empties) {
    solver_handoff_empties = empties < 1 ? 1 : empties > 61 ? 61 : empties;
}
