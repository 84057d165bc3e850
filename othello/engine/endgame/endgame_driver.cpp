// The endgame solving driver. The node search works on the global board like the midgame search (so it
// can order moves by shallow midgame searches and share the transposition table with them) and hands
// every node with fewer than solver_handoff_empties empties to the bitboard solver, which is far faster
// down there. The
// driver runs its phases in order (book, selective passes, win/loss/draw, exact) and keeps the result of
// the last finished phase, so a stop at any point still leaves a sound move and a value that says what it
// is. One solve runs at a time, on the engine's worker thread; its state is endgame_state.
#include "othello/engine/endgame/endgame_driver.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/reconstruct.h"

#include "othello/engine/book/book_play.h"
#include "othello/engine/core/bitboard.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/counters.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/score.h"
#include "othello/engine/endgame/empties.h"
#include "othello/engine/endgame/endgame.h"
#include "othello/engine/search/abort.h"
#include "othello/engine/search/cut_plan.h"
#include "othello/engine/search/midgame.h"
#include "othello/engine/search/text.h"
#include "othello/engine/search/time_control.h"

const double CUT_SIGMA_FACTOR[MAX_SELECTIVITY + 1] = {100.0, 2.0, 1.7, 1.4, 1.1, 0.8, 0.5};
const double SELECTIVE_CONFIDENCE[MAX_SELECTIVITY + 1] = {1.0, 0.954, 0.911, 0.838, 0.729, 0.576, 0.383};

int endgame_order_margin[ENDGAME_STAGES][ENDGAME_ORDER_DEPTHS];
int endgame_mobility_weight[ENDGAME_STAGES];

EndgameDriverState endgame_state;

namespace {

// Nodes with fewer empties than this go to the bitboard solver (SetSolverHandoff; a setting that outlives
// games).
int solver_handoff_empties = SOLVER_HANDOFF_EMPTIES;

constexpr int STABILITY_CUT_ALPHA = 24; // the node search tries the stability bound from this alpha on
constexpr int MOBILITY_WEIGHT = 460;    // per opponent move, 1/128 disc
constexpr int MEASURED_DEPTHS = 9;      // shallow depths 0 .. 8 have their own ordering margins
constexpr double ORDER_SIGMA_SHARE = 0.45;
constexpr int DECIDED_EVALUATION = 7680; // 60 discs: beyond it a midgame value speaks of a decided game
constexpr int CUT_MOVE_SCORE = 10000000; // the child is already known to refute the window
constexpr int PROMISING_BONUS = 1000000;
constexpr int WINNING_BONUS = 2000000;
constexpr int CHILD_KNOWN_SCORE = 384;   // the child has an endgame entry of the right draft
constexpr int CHILD_LOWER_PENALTY = 640; // ... which says the move cannot beat alpha
constexpr int ORDERING_MARGIN = 1024;    // the ordering searches need precision down to alpha - 8 discs
constexpr int EXACT_FLAGS = TT_EXACT;
constexpr int ALL_BOUND_FLAGS = TT_LOWER | TT_UPPER | TT_EXACT;
constexpr int ASPIRATION_SELECTIVITY = 2;
constexpr int FULL_PV_BELOW_EMPTIES = 15;

inline bool AbortPending() {
    return EndgameStopPending();
}

inline int DiscsOf(int side) {
    return side == SQ_BLACK ? pos.black_discs[pos.placed_count] : pos.white_discs[pos.placed_count];
}

// An even value moved by step (+1 or -1) to the odd one beside it; an odd value stays.
inline int MakeOdd(int value, int step) {
    return value % 2 == 0 ? value + step : value;
}

// An odd value moved by step to the even one beside it; an even value stays.
inline int MakeEven(int value, int step) {
    return value % 2 != 0 ? value + step : value;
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

void AppendRootMove(int move) {
    char text[3];
    MoveText(move, text);
    ProgressPrintf("%c%c", text[0], text[1]);
}

// "<v+1", ">v-1" or "=v" for a root value against the window it was searched with.
void AppendRootValue(int value, int alpha, int beta) {
    if (value <= alpha)
        ProgressPrintf("<%d", value + 1);
    else if (value >= beta)
        ProgressPrintf(">%d", value - 1);
    else
        ProgressPrintf("=%d", value);
}

inline bool ChildRefutes(const TableEntry& child, int empties, int selectivity, int beta) {
    // The child's value (its own point of view) is at most -beta: the move reaches beta.
    return (child.flags & TT_ENDGAME) != 0 && child.draft == empties - 1 &&
           child.selectivity <= selectivity && (child.flags & (TT_UPPER | TT_EXACT)) != 0 &&
           child.score <= -beta;
}

// Win, draw or loss against the target, with the score 128, 0 or -128 of a proven but unmeasured margin.
void SetOutcome(Assessment* assessment, int score, int target) {
    if (score > target) {
        assessment->outcome = OUTCOME_WIN;
        assessment->score = SCORE_UNIT;
    } else if (score < target) {
        assessment->outcome = OUTCOME_LOSS;
        assessment->score = -SCORE_UNIT;
    } else {
        assessment->outcome = OUTCOME_DRAW;
        assessment->score = 0;
    }
}

inline int OutcomeOf(int score, int target) {
    return score > target ? OUTCOME_WIN : score < target ? OUTCOME_LOSS : OUTCOME_DRAW;
}

// The move a finished or stopped solve answers with: the principal variation's first move when it is
// playable, else the best root move seen, else the first legal move.
int SoundRootMove(int side) {
    if (search_state.pv_length[0] > 0 && ValidateMove(search_state.pv[0][0], side))
        return search_state.pv[0][0];
    if (ValidateMove(endgame_state.root_best_move, side)) return endgame_state.root_best_move;
    for (int i = 0; i < 60; i++) {
        const int square = pos.move_order[pos.placed_count][i];
        if (pos.board[square] == SQ_EMPTY && MoveIsLegal(square, side)) return square;
    }
    return PASS_MOVE;
}

// The principal variation becomes the best root move alone (the answer of a stopped phase).
void KeepRootBestMove(int side) {
    if (ValidateMove(endgame_state.root_best_move, side))
        SetPv(&endgame_state.root_best_move, 1);
    else
        ClearPv();
}

int RootSearch(int empties, int side, int alpha, int beta, int selectivity) {
    const int value = ClampedEndgameSearch(0, empties, side, alpha, beta, selectivity, PASS_ALLOWED);
    NormaliseBigCount(&counters.node_count);
    return value;
}

// Step 6 of a node: shallow midgame searches that predict the endgame value with a margin. Returns 1 with
// *value set when the node is settled (or the search stopped).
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

inline int MobilityPenalty(int opponent, int empties_after, int score) {
    const int penalty = endgame_mobility_weight[pos.placed_count - 1] * CountMoves(opponent, empties_after);
    return score > WINNING_BONUS ? 2 * penalty : penalty;
}

// Step 8 of a node: every legal move outside the hash list, scored for the search order. Returns the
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

// The exact search from an exact result known to lie above the first result: windows (lo, lo + 4) from
// lo just below it, up to limit (64, or the proven bound of a loss), until the result falls inside.
int ClimbExact(int empties, int side, int result, int limit, bool found_only_at_limit,
               Assessment* assessment) {
    int lo = MakeOdd(result, -1);
    for (;;) {
        int hi = std::min({lo + 4, 64, limit});
        endgame_state.root_exact_found = 0;
        assessment->score = SCORE_UNIT * (lo + 1);
        result = RootSearch(empties, side, lo, hi, SELECTIVITY_EXACT);
        if (AbortPending()) return result;
        if (result == 64) hi = 65;
        if (endgame_state.root_exact_found && (!found_only_at_limit || result == limit))
            assessment->score = SCORE_UNIT * endgame_state.root_exact_score;
        if (result < hi || result == limit) return result;
        assessment->score = SCORE_UNIT * (hi + 1);
        lo = MakeOdd(result, -1);
    }
}

// The same downwards: windows (hi - 4, hi - 1) from hi just above the result.
int DescendExact(int empties, int side, int result, Assessment* assessment) {
    int hi = MakeOdd(result, 1);
    for (;;) {
        endgame_state.root_exact_found = 0;
        assessment->score = SCORE_UNIT * (hi + 1);
        result = RootSearch(empties, side, hi - 4, hi - 1, SELECTIVITY_EXACT);
        if (AbortPending()) return result;
        if (endgame_state.root_exact_found) assessment->score = SCORE_UNIT * endgame_state.root_exact_score;
        if (result > hi - 4) return result;
        assessment->score = SCORE_UNIT * (hi - 5);
        hi = MakeOdd(result, 1);
    }
}

// The selective estimate g of the margin, published as such before the exact search checks it.
void PublishEstimate(int empties, int side, int g, int target, Assessment* assessment) {
    MakeAssessment(assessment, CAT_SELECTIVE, OutcomeOf(g, target), SCORE_UNIT * g,
                   SELECTIVE_CONFIDENCE[ASPIRATION_SELECTIVITY], empties, NOT_FROM_BOOK);
    if (endgame_state.endgame_reporting)
        ReportEndgameStatus(empties, side, ASPIRATION_SELECTIVITY, EXACT_FLAGS, assessment);
}

// A proven win (wld_score at or above the window's top): aspiration upwards at selectivity 2, then the
// exact search around its estimate, climbing or descending from there. Returns the exact margin (or
// whatever the search stopped with).
int ExactMarginOfWin(int empties, int side, int wld_score, int target, Assessment* assessment) {
    int lo = MakeOdd(wld_score, -1);
    assessment->score = SCORE_UNIT * (lo + 1);
    int hi = std::min(lo + 6, 64);
    endgame_state.root_exact_found = 0;
    int result = RootSearch(empties, side, lo, hi, ASPIRATION_SELECTIVITY);
    if (result == 64) hi = 65;
    while (result >= hi && !AbortPending()) {
        assessment->score = SCORE_UNIT * (hi + 1);
        lo = MakeOdd(result, -1);
        hi = std::min(lo + 6, 64);
        endgame_state.root_exact_found = 0;
        result = RootSearch(empties, side, lo, hi, ASPIRATION_SELECTIVITY);
        if (result == 64) hi = 65;
    }
    if (AbortPending()) return result;
    const int g = MakeEven(result, 1);
    PublishEstimate(empties, side, g, target, assessment);
    result = RootSearch(empties, side, g - 1, g + 1, SELECTIVITY_EXACT);
    if (AbortPending()) return result;
    if (result >= g + 1) return ClimbExact(empties, side, result, 64, false, assessment);
    if (result <= g - 1) return DescendExact(empties, side, result, assessment);
    return result;
}

// A proven loss (wld_score at or below the window's bottom): the same with the directions mirrored,
// never above cap, the best margin the proof leaves.
int ExactMarginOfLoss(int empties, int side, int wld_score, int target, int cap, Assessment* assessment) {
    int hi = MakeOdd(wld_score, 1);
    assessment->score = SCORE_UNIT * (hi + 1);
    int result = RootSearch(empties, side, hi - 6, hi - 1, ASPIRATION_SELECTIVITY);
    while (result <= hi - 6 && !AbortPending()) {
        assessment->score = SCORE_UNIT * (hi - 7);
        hi = MakeOdd(result, 1);
        assessment->score = SCORE_UNIT * (hi + 1);
        result = RootSearch(empties, side, hi - 6, hi - 1, ASPIRATION_SELECTIVITY);
    }
    if (AbortPending()) return result;
    // A selective estimate above the proven bound would leave the exact window empty.
    const int g = std::min(MakeEven(result, -1), cap);
    const int top = std::min(g + 1, cap);
    PublishEstimate(empties, side, g, target, assessment);
    result = RootSearch(empties, side, g - 1, top, SELECTIVITY_EXACT);
    if (AbortPending()) return result;
    if (result >= top && top != cap) return ClimbExact(empties, side, result, cap, true, assessment);
    if (result <= g - 1) return DescendExact(empties, side, result, assessment);
    return result;
}

} // namespace

void InitEndgameTables() {
    // 1.
    ClearBestMoveCache();
    Reconstruct(endgame_state);
    // 2. (The neighbour masks are built at compile time.)
    // 3.
    for (int& weight : endgame_mobility_weight) weight = MOBILITY_WEIGHT;
    // 4. Stages without statistics take those of the nearest measured stage above them.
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

namespace {

// Step 2 of a node: the opponent's stable discs hold the result at or below alpha (true), or lower beta.
bool StableBoardCut(int side, int alpha, int* beta) {
    DiscMask own_mask, opp_mask;
    BoardToMasks(pos.board, side, &own_mask, &opp_mask);
    return StableDiscCut(own_mask, opp_mask, side, alpha, beta);
}

// Step 3 of a node: the bitboard solver takes the last empties. It names a move only when it tried one.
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
        ProgressPrintf("%-10s ", endgame_state.root_window_text);
        if (solver.solver_best_move != PASS_MOVE) AppendRootMove(solver.solver_best_move);
        AppendRootValue(value, alpha, beta);
    }
    return value;
}

// Step 4: an endgame entry of this many empties, no more selective than the search, whose legal move and
// bound settle the window, answers the node.
bool TableSettles(const TableEntry& entry, int empties, int selectivity, int side, int alpha, int beta) {
    return entry.draft == empties && entry.selectivity <= selectivity && (entry.flags & TT_ENDGAME) != 0 &&
           ValidateMove(entry.moves[0], side) &&
           ((entry.flags & TT_EXACT) != 0 || ((entry.flags & TT_LOWER) != 0 && entry.score >= beta) ||
            ((entry.flags & TT_UPPER) != 0 && entry.score <= alpha));
}

void ReportTableAnswer(const TableEntry& entry) {
    AppendRootMove(entry.moves[0]);
    if (entry.flags & TT_EXACT)
        ProgressPrintf("=%d", entry.score);
    else if (entry.flags & TT_LOWER)
        ProgressPrintf(">%d", entry.score - 1);
    else
        ProgressPrintf("<%d", entry.score + 1);
}

// Step 5: the hash moves, the endgame entry's or, at the root without one, those of a midgame entry that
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

// Step 8: the legal hash moves, each once, tried before the generated ones; a move the table already
// knows to refute the window goes in front. Returns their number.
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

// Step 7: how deep the ordering searches look; the root looks two plies further, to an even depth.
int OrderingDepth(int empties, int depth) {
    int order_depth = empties < 15 ? 1 : empties < 20 ? 2 : empties < 24 ? 3 : empties < 30 ? 4 : 6;
    if (depth == 0) {
        order_depth += 2;
        if (order_depth % 2 != 0) order_depth++;
    }
    return order_depth;
}

// Step 10: the value of the move on the board, the first with the full window, the others with a null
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

// Step 13: a node without a legal move passes, or, right after a pass, ends the game.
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

// Step 12: a move that improved the node goes to the front of its best moves (once), and its line becomes
// the node's.
inline void KeepImprovingMove(int depth, int move, int best_list[4], int* best_count) {
    const int* at = std::find(best_list, best_list + *best_count, move);
    PromoteBestMove(best_list, move, at == best_list + *best_count ? -1 : static_cast<int>(at - best_list),
                    best_count);
    AdoptChildLine(depth, move);
}

// Step 11 at the root: a new best value against the window (an exact one inside it is kept), and the
// progress line flushed when a later move takes the lead.
void ReportRootMove(int value, bool improved, int k, int alpha, int beta) {
    if (improved) {
        AppendRootValue(value, alpha, beta);
        if (value > alpha && value < beta) {
            endgame_state.root_exact_found = 1;
            endgame_state.root_exact_score = value;
        }
    }
    ProgressPrintf(" ");
    if (improved && k > 0 && texts.print_progress) FlushProgressLine(stdout);
}

} // namespace

int EndgameNodeSearch(int depth, int end_depth, int side, int alpha, int beta, int selectivity,
                      int allow_pass) {
    assert(depth >= 0 && depth + 1 < PV_SIZE);
    const int opponent = OpponentOf(side);
    const int empties = end_depth - depth;
    const int own = DiscsOf(side);
    const int opp = DiscsOf(opponent);
    const bool root_text = depth == 0 && GetHintMove() == 0;
    const int alpha_at_entry = alpha;
    // 1.
    if (depth == 0) {
        std::snprintf(endgame_state.root_window_text, sizeof endgame_state.root_window_text,
                      "[%d,%d]:", alpha, beta);
        ClearProgressLine();
    }
    // 2. The opponent's stable discs may already hold the result at or below alpha.
    if (alpha >= STABILITY_CUT_ALPHA && StableBoardCut(side, alpha, &beta)) {
        search_state.pv_length[depth] = depth;
        return alpha;
    }
    // 3. The bitboard solver takes the last empties.
    if (empties < solver_handoff_empties) {
        assert(empties == 64 - own - opp);
        return SolveLastEmpties(depth, side, alpha, beta, empties, own - opp, allow_pass, root_text);
    }
    // 4. The table.
    counters.node_count.units++;
    const TableEntry entry = ProbeTransposition(ENDGAME_SLOTS);
    if (TableSettles(entry, empties, selectivity, side, alpha, beta)) {
        search_state.pv[depth][depth] = entry.moves[0];
        search_state.pv_length[depth] = depth + 1;
        if (root_text) ReportTableAnswer(entry);
        return entry.score;
    }
    // 5. Hash moves: the endgame entry's, or at the root the midgame's when there is no endgame entry.
    int hash_moves[4];
    int midgame_move = NO_TABLE_MOVE;
    const bool hashed = HashMoves(entry, depth, hash_moves, &midgame_move);
    // 6.
    if (depth > 0 && selectivity > 0) {
        int value = 0;
        if (TrySelectiveCuts(depth, side, alpha, beta, selectivity, allow_pass, empties, &value))
            return value;
    }
    // 7.
    const int order_depth = OrderingDepth(empties, depth);
    // 8. The hash moves first (a move the table already knows to refute the window in front), then the
    //    generated moves by falling ordering score.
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
    // 13. No legal move: a pass, or the end of the game.
    if (total == 0) return PassOrFinish(depth, end_depth, side, alpha, beta, selectivity, allow_pass);
    int best = -SCORE_SENTINEL;
    for (int k = 0; k < total; k++) {
        const int move = k < first_count ? first[k] : SelectBestMove(k - first_count, generated);
        // 9. Poll every 25,000 nodes.
        if (PollEndgameStop()) return ABORT_SCORE;
        if (root_text) {
            if (k == 0) ProgressPrintf("%-10s ", endgame_state.root_window_text);
            AppendRootMove(move);
        }
        // 10. The first move with the full window, the others with a null window and a re-search.
        ApplyMove(side, move, HASH_UPDATED);
        const int value = SearchEndgameMove(k, depth, end_depth, opponent, alpha, best, beta, selectivity);
        RetractMove(side, move);
        if (AbortPending()) return ABORT_SCORE;
        // 11.
        const bool improved = value > best;
        if (improved) {
            best = value;
            if (depth == 0) endgame_state.root_best_move = move;
        }
        if (root_text) ReportRootMove(value, improved, k, alpha_at_entry, beta);
        // 12.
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
    // 14.
    StoreTranspositionMoves(ENDGAME_SLOTS, best, best_list,
                            best > alpha_at_entry ? TT_ENDGAME | TT_EXACT : TT_ENDGAME | TT_UPPER, empties,
                            selectivity);
    return best;
}

void CompleteEndgamePv(int side, int selectivity) {
    const uint32_t entry_hash_hi = pos.hash_hi, entry_hash_lo = pos.hash_lo;
    int moves[PV_SIZE];
    int movers[PV_SIZE];
    int length = 0;
    int passes = 0;
    while (passes < 2 && length < 60) {
        ListLegalMoves(side);
        if (pos.ply_move_count[pos.placed_count] == 0) {
            TogglePass();
            passes++;
        } else {
            const int empties = 60 - pos.placed_count;
            ClampedEndgameSearch(length, length + empties, side, -64, 64, selectivity, PASS_ALLOWED);
            const int move = search_state.pv[length][length];
            // A stopped search or a line without a playable move ends the walk.
            if (AbortPending() || search_state.pv_length[length] <= length || !ValidateMove(move, side))
                break;
            ApplyMove(side, move, HASH_UPDATED);
            moves[length] = move;
            movers[length++] = side;
            passes = 0;
        }
        side = OpponentOf(side);
    }
    for (int i = length - 1; i >= 0; i--) RetractMove(movers[i], moves[i]);
    pos.hash_hi = entry_hash_hi;
    pos.hash_lo = entry_hash_lo;
    SetPv(moves, length);
}

void ReportEndgameStatus(int empties, int side, int selectivity, int pv_flags, const Assessment* assessment) {
    SetCurrentAssessment(assessment);
    ClearStatusLine();
    StatusPrintf("-->  %2d  ", empties);
    char* text = AssessmentText(*assessment, BRIEF_TEXT);
    StatusPrintf("%-10s  ", text);
    std::free(text);
    const double nodes = BigCountValue(&counters.node_count);
    AppendNodeCountText(nodes);
    if (GetHintMove() != 0) {
        char hint[3];
        MoveText(GetHintMove(), hint);
        StatusPrintf("{%c%c} ", hint[0], hint[1]);
    }
    ExtendPvFromTable(side, ENDGAME_SLOTS, pv_flags, selectivity);
    AppendPvText(search_state.pv[0], empties);
    const double elapsed = ElapsedMoveTime();
    AppendTimeText(elapsed);
    if (elapsed != 0.0) StatusPrintf("%6.0f %s  ", nodes / (elapsed + 0.0001), "nps");
}

namespace {

// What a solve knows between its phases: the last completed selective pass, the result to fall back on
// when a later phase is stopped, and that result's line.
struct SolveState {
    int empties;
    int side;
    int target;
    bool echo;
    bool selective_done = false;
    int last_selectivity = 0;
    int fallback_score = ABORT_SCORE;
    int saved_pv[PV_SIZE];
    int saved_pv_length = 0;
};

// Step 2: an exactly solved book move ends the solve, a win/loss/draw one does so when that suffices
// (else it is kept in *book_move for a solve that is stopped). Returns the move, or -1.
int SolveFromBook(int side, int wld_only, Assessment* assessment, int* book_move,
                  Assessment* book_assessment) {
    Assessment found{};
    ListBookCandidates(side, BOOK_FLAG_EXACT);
    int move = PickBookMove(side, LOOK_AHEAD, &found);
    if (move != -1) {
        *assessment = found;
        midgame_state.last_search_score = found.score / SCORE_UNIT;
        return move;
    }
    ListBookCandidates(side, BOOK_FLAG_WLD);
    move = PickBookMove(side, LOOK_AHEAD, &found);
    if (move != -1) {
        if (wld_only) {
            *assessment = found;
            midgame_state.last_search_score = found.score / SCORE_UNIT;
            return move;
        }
        *book_move = move;
        *book_assessment = found;
    }
    SeedHashFromBook(9, 0);
    return -1;
}

// Step 4: selective passes at falling risk, each around the target, until one is stopped.
void RunSelectivePasses(SolveState* st, Assessment* assessment) {
    for (int selectivity = MAX_SELECTIVITY; selectivity >= 1 && !AbortPending(); selectivity--) {
        midgame_state.last_search_score =
            RootSearch(st->empties, st->side, st->target - 1, st->target + 1, selectivity);
        if (AbortPending()) break;
        st->selective_done = true;
        st->last_selectivity = selectivity;
        st->fallback_score = midgame_state.last_search_score;
        GetPv(st->saved_pv, &st->saved_pv_length);
        MakeAssessment(assessment, CAT_SELECTIVE, OUTCOME_OPEN, 0, SELECTIVE_CONFIDENCE[selectivity],
                       st->empties, NOT_FROM_BOOK);
        SetOutcome(assessment, midgame_state.last_search_score, st->target);
        if (endgame_state.endgame_reporting)
            ReportEndgameStatus(st->empties, st->side, selectivity,
                                midgame_state.last_search_score == st->target ? EXACT_FLAGS : ALL_BOUND_FLAGS,
                                assessment);
    }
}

// Step 5, stopped or out of time after the selective passes: the selective result stands, or a book move
// that does not lose.
int AnswerStoppedSolve(const SolveState& st, int book_move, const Assessment& book_assessment,
                       Assessment* assessment) {
    if (st.selective_done) {
        if (texts.print_progress && AbortPending() && endgame_state.endgame_reporting)
            ReportEndgameStatus(st.empties, st.side, st.last_selectivity, ALL_BOUND_FLAGS, assessment);
        KeepRootBestMove(st.side);
        midgame_state.last_search_score = st.fallback_score;
        ClearTimeAbort();
    } else {
        midgame_state.last_search_score = ABORT_SCORE;
    }
    if (st.echo) FlushStatusLine(stdout, FLUSH_IF_NEW);
    if (book_move != PASS_MOVE &&
        (book_assessment.outcome == OUTCOME_WIN || book_assessment.outcome == OUTCOME_DRAW)) {
        *assessment = book_assessment;
        midgame_state.last_search_score = book_assessment.score / SCORE_UNIT;
        return book_move;
    }
    return SoundRootMove(st.side);
}

// Step 6: the win/loss/draw window, around an odd target, else on the side the selective passes point to.
void WldWindow(const SolveState& st, int* alpha, int* beta) {
    const int target = st.target;
    if (target % 2 != 0) {
        *alpha = target - 1, *beta = target + 1;
    } else if (st.selective_done && st.fallback_score > target) {
        *alpha = target, *beta = target + 1;
    } else {
        *alpha = target - 1, *beta = target;
    }
}

// Step 6, stopped in the win/loss/draw search: the selective result and its line stand.
int AnswerStoppedWld(const SolveState& st, Assessment* assessment) {
    if (st.selective_done) {
        if (texts.print_progress && endgame_state.endgame_reporting)
            ReportEndgameStatus(st.empties, st.side, SELECTIVITY_EXACT,
                                midgame_state.last_search_score == st.target ? EXACT_FLAGS : ALL_BOUND_FLAGS,
                                assessment);
        if (st.echo) FlushStatusLine(stdout, FLUSH_IF_NEW);
        SetPv(st.saved_pv, st.saved_pv_length);
        midgame_state.last_search_score = st.fallback_score;
        ClearTimeAbort();
    } else {
        midgame_state.last_search_score = ABORT_SCORE;
    }
    return SoundRootMove(st.side);
}

// Step 7: a fail on the side the window leaves open is settled by a second search. Returns whether that
// search was stopped.
bool SettleWld(const SolveState& st, int* alpha, int* beta) {
    const int target = st.target;
    if (*alpha == target && midgame_state.last_search_score <= target) {
        *alpha = target - 1, *beta = target;
        midgame_state.last_search_score = RootSearch(st.empties, st.side, *alpha, *beta, SELECTIVITY_EXACT);
        return AbortPending();
    }
    if (*alpha == target - 1 && *beta == target && midgame_state.last_search_score >= target) {
        *beta = target + 1;
        midgame_state.last_search_score = RootSearch(st.empties, st.side, *alpha, *beta, SELECTIVITY_EXACT);
        return AbortPending();
    }
    return false;
}

// Step 12: the exact result's assessment and report.
void ReportExactResult(const SolveState& st, Assessment* assessment) {
    endgame_state.max_exact_empties = std::max(endgame_state.max_exact_empties, st.empties);
    assessment->category = CAT_EXACT;
    assessment->score = SCORE_UNIT * midgame_state.last_search_score;
    assessment->outcome = OutcomeOf(midgame_state.last_search_score, st.target);
    ReportEndgameStatus(st.empties, st.side, SELECTIVITY_EXACT, EXACT_FLAGS, assessment);
}

} // namespace

int RunEndgameSolver(int side, int wld_only, int echo_status, int use_book, int score_handicap,
                     Assessment* assessment) {
    assert(side == SQ_BLACK || side == SQ_WHITE);
    // Nothing is known until a phase completes; no root move of an earlier solve counts.
    MakeAssessment(assessment, CAT_INTERRUPTED, OUTCOME_OPEN, 0, 0.0, 0, NOT_FROM_BOOK);
    endgame_state.root_best_move = PASS_MOVE;
    SolveState st;
    st.side = side;
    st.echo = texts.print_progress != 0 || echo_status != 0;
    // 1. A result above target wins, below it loses.
    st.target = side == SQ_BLACK ? score_handicap : -score_handicap;
    const int target = st.target;
    const int cap = target % 2 != 0 ? target - 1 : target - 2;
    // 2. The book.
    int book_move = PASS_MOVE;
    Assessment book_assessment{};
    if (use_book) {
        const int move = SolveFromBook(side, wld_only, assessment, &book_move, &book_assessment);
        if (move != -1) return move;
    }
    // 3.
    midgame_state.nodes_at_last_poll = 0.0;
    pos.black_discs[pos.placed_count] = DiscsOfColour(SQ_BLACK);
    pos.white_discs[pos.placed_count] = DiscsOfColour(SQ_WHITE);
    st.empties = 64 - pos.black_discs[pos.placed_count] - pos.white_discs[pos.placed_count];
    const int empties = st.empties;
    SetHardLimit(0.45);
    ResetTimedOutput();
    SetTableUse(PROBES, NO_STORES);
    // 4. Selective passes at falling risk.
    if (empties >= 19) RunSelectivePasses(&st, assessment);
    // 5. Stopped or out of time.
    const bool out_of_time = HardLimitReached(0.4);
    ElapsedMoveTime();
    if (AbortPending() || out_of_time) return AnswerStoppedSolve(st, book_move, book_assessment, assessment);
    // 6. Win, loss or draw.
    int alpha, beta;
    WldWindow(st, &alpha, &beta);
    midgame_state.last_search_score = RootSearch(empties, side, alpha, beta, SELECTIVITY_EXACT);
    if (AbortPending()) return AnswerStoppedWld(st, assessment);
    // 7. A fail on the side the window leaves open is settled by a second search.
    GetPv(st.saved_pv, &st.saved_pv_length);
    st.fallback_score = midgame_state.last_search_score;
    endgame_state.max_wld_empties = std::max(endgame_state.max_wld_empties, empties);
    bool aborted = SettleWld(st, &alpha, &beta);
    const int wld_score = midgame_state.last_search_score;
    // The proof stands for a later stop (the first search of a pair only bounded it).
    if (!aborted) st.fallback_score = wld_score;
    // 8.
    if (!AbortPending()) {
        MakeAssessment(assessment, CAT_WLD, OUTCOME_OPEN, 0, 0.0, empties, NOT_FROM_BOOK);
        SetOutcome(assessment, wld_score, target);
        if (endgame_state.endgame_reporting) {
            ReportEndgameStatus(empties, side, SELECTIVITY_EXACT,
                                wld_score == target ? EXACT_FLAGS : ALL_BOUND_FLAGS, assessment);
            if (st.echo) FlushStatusLine(stdout, FLUSH_IF_NEW);
        }
    }
    // 9.-11. The exact margin on the proven side, unless a draw (already exact) was found.
    Assessment remembered = *assessment;
    bool exact_phase = false;
    if (!wld_only && !AbortPending() && wld_score != target) {
        exact_phase = true;
        int result = wld_score >= beta ? ExactMarginOfWin(empties, side, wld_score, target, assessment)
                                       : ExactMarginOfLoss(empties, side, wld_score, target, cap, assessment);
        aborted = AbortPending();
        if (!aborted) midgame_state.last_search_score = result;
    }
    // 12. A stopped phase gives back the proven win/loss/draw result with the best root move.
    if (aborted) {
        if (texts.print_progress && endgame_state.endgame_reporting) {
            ReportEndgameStatus(empties, side, SELECTIVITY_EXACT, EXACT_FLAGS, assessment);
            FlushStatusLine(stdout, FLUSH_IF_NEW);
        }
        if (exact_phase) *assessment = remembered;
        KeepRootBestMove(side);
        midgame_state.last_search_score = st.fallback_score;
        ClearTimeAbort();
    }
    if (midgame_state.last_search_score % 2 != 0)
        midgame_state.last_search_score += midgame_state.last_search_score > 0 ? 1 : -1;
    if (!aborted && polling.search_aborted == 0 && empties < FULL_PV_BELOW_EMPTIES)
        CompleteEndgamePv(side, SELECTIVITY_EXACT);
    if (!wld_only && !aborted) ReportExactResult(st, assessment);
    if (st.echo) FlushStatusLine(stdout, FLUSH_IF_NEW);
    return SoundRootMove(side);
}

int MaxWldSolvedEmpties() {
    return endgame_state.max_wld_empties;
}

int MaxExactSolvedEmpties() {
    return endgame_state.max_exact_empties;
}

void SetEndgameReporting(int flag) {
    endgame_state.endgame_reporting = flag;
}

void SetSolverHandoff(int empties) {
    solver_handoff_empties = empties < 1 ? 1 : empties > 61 ? 61 : empties;
}
