// The endgame solving driver: the solve's phases. It runs them in order (book, selective passes,
// win/loss/draw, exact) and keeps the result of the last finished phase, so a stop at any point still
// leaves a sound move and a value that says what it is. Each phase is a series of root searches of the
// node search (endgame_search.h) with windows around the target; its results are reported through
// endgame_report.h. One solve runs at a time, on the engine's worker thread; its state is endgame_state
// and what the root leaves in endgame_root.
#include "othello/engine/endgame/endgame_driver.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "common/reconstruct.h"

#include "othello/engine/book/book_play.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/counters.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/score.h"
#include "othello/engine/endgame/endgame.h"
#include "othello/engine/endgame/endgame_report.h"
#include "othello/engine/endgame/endgame_search.h"
#include "othello/engine/search/abort.h"
#include "othello/engine/search/midgame.h"
#include "othello/engine/search/text.h"
#include "othello/engine/search/time_control.h"

const double SELECTIVE_CONFIDENCE[MAX_SELECTIVITY + 1] = {1.0, 0.954, 0.911, 0.838, 0.729, 0.576, 0.383};

EndgameDriverState endgame_state;

namespace {

constexpr int EXACT_FLAGS = TT_EXACT;
constexpr int ALL_BOUND_FLAGS = TT_LOWER | TT_UPPER | TT_EXACT;
constexpr int ASPIRATION_SELECTIVITY = 2;
constexpr int FULL_PV_BELOW_EMPTIES = 15;
// The book's solved knowledge goes into the table down to this many empties, from the book's depth 0.
constexpr int BOOK_SEED_EMPTIES = 9;
// Which way MakeOdd and MakeEven move a value: down (towards a loss) or up.
constexpr int STEP_DOWN = -1;
constexpr int STEP_UP = 1;

inline bool AbortPending() {
    return EndgameStopPending();
}

// An even value moved by step (STEP_UP or STEP_DOWN) to the odd one beside it; an odd value stays.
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
    if (ValidateMove(endgame_root.root_best_move, side)) return endgame_root.root_best_move;
    for (int i = 0; i < 60; i++) {
        const int square = pos.move_order[pos.placed_count][i];
        if (pos.board[square] == SQ_EMPTY && MoveIsLegal(square, side)) return square;
    }
    return PASS_MOVE;
}

// The principal variation becomes the best root move alone (the answer of a stopped phase).
void KeepRootBestMove(int side) {
    if (ValidateMove(endgame_root.root_best_move, side))
        SetPv(&endgame_root.root_best_move, 1);
    else
        ClearPv();
}

int RootSearch(int empties, int side, int alpha, int beta, int selectivity) {
    const int value =
        ClampedEndgameSearch(0, empties, side, alpha, beta, selectivity, PassRule::PASS_ALLOWED);
    NormaliseBigCount(&counters.node_count);
    return value;
}

// The exact search from an exact result known to lie above the first result: windows (lo, lo + 4) from
// lo just below it, up to limit (64, or the proven bound of a loss), until the result falls inside. The
// root's exact score found on the way is reported always, or only from a window that reached limit.
enum class ClimbReport { EVERY_FOUND_SCORE, FOUND_AT_LIMIT_ONLY };
int ClimbExact(int empties, int side, int result, int limit, ClimbReport report, Assessment* assessment) {
    int lo = MakeOdd(result, STEP_DOWN);
    for (;;) {
        int hi = std::min({lo + 4, 64, limit});
        endgame_root.root_exact_found = 0;
        assessment->score = SCORE_UNIT * (lo + 1);
        result = RootSearch(empties, side, lo, hi, SELECTIVITY_EXACT);
        if (AbortPending()) return result;
        if (result == 64) hi = 65;
        if (endgame_root.root_exact_found && (report == ClimbReport::EVERY_FOUND_SCORE || result == limit))
            assessment->score = SCORE_UNIT * endgame_root.root_exact_score;
        if (result < hi || result == limit) return result;
        assessment->score = SCORE_UNIT * (hi + 1);
        lo = MakeOdd(result, STEP_DOWN);
    }
}

// The same downwards: windows (hi - 4, hi - 1) from hi just above the result.
int DescendExact(int empties, int side, int result, Assessment* assessment) {
    int hi = MakeOdd(result, STEP_UP);
    for (;;) {
        endgame_root.root_exact_found = 0;
        assessment->score = SCORE_UNIT * (hi + 1);
        result = RootSearch(empties, side, hi - 4, hi - 1, SELECTIVITY_EXACT);
        if (AbortPending()) return result;
        if (endgame_root.root_exact_found) assessment->score = SCORE_UNIT * endgame_root.root_exact_score;
        if (result > hi - 4) return result;
        assessment->score = SCORE_UNIT * (hi - 5);
        hi = MakeOdd(result, STEP_UP);
    }
}

// The selective estimate g of the margin, published as such before the exact search checks it.
void PublishEstimate(int empties, int side, int g, int target, Assessment* assessment) {
    MakeAssessment(assessment, CAT_SELECTIVE, OutcomeOf(g, target), SCORE_UNIT * g,
                   SELECTIVE_CONFIDENCE[ASPIRATION_SELECTIVITY], empties, BookBased::NOT_FROM_BOOK);
    if (endgame_state.endgame_reporting)
        ReportEndgameStatus(empties, side, ASPIRATION_SELECTIVITY, EXACT_FLAGS, assessment);
}

// A proven win (wld_score at or above the window's top): aspiration upwards at selectivity 2, then the
// exact search around its estimate, climbing or descending from there. Returns the exact margin (or
// whatever the search stopped with).
int ExactMarginOfWin(int empties, int side, int wld_score, int target, Assessment* assessment) {
    int lo = MakeOdd(wld_score, STEP_DOWN);
    assessment->score = SCORE_UNIT * (lo + 1);
    int hi = std::min(lo + 6, 64);
    endgame_root.root_exact_found = 0;
    int result = RootSearch(empties, side, lo, hi, ASPIRATION_SELECTIVITY);
    if (result == 64) hi = 65;
    while (result >= hi && !AbortPending()) {
        assessment->score = SCORE_UNIT * (hi + 1);
        lo = MakeOdd(result, STEP_DOWN);
        hi = std::min(lo + 6, 64);
        endgame_root.root_exact_found = 0;
        result = RootSearch(empties, side, lo, hi, ASPIRATION_SELECTIVITY);
        if (result == 64) hi = 65;
    }
    if (AbortPending()) return result;
    const int g = MakeEven(result, STEP_UP);
    PublishEstimate(empties, side, g, target, assessment);
    result = RootSearch(empties, side, g - 1, g + 1, SELECTIVITY_EXACT);
    if (AbortPending()) return result;
    if (result >= g + 1)
        return ClimbExact(empties, side, result, 64, ClimbReport::EVERY_FOUND_SCORE, assessment);
    if (result <= g - 1) return DescendExact(empties, side, result, assessment);
    return result;
}

// A proven loss (wld_score at or below the window's bottom): the same with the directions mirrored,
// never above cap, the best margin the proof leaves.
int ExactMarginOfLoss(int empties, int side, int wld_score, int target, int cap, Assessment* assessment) {
    int hi = MakeOdd(wld_score, STEP_UP);
    assessment->score = SCORE_UNIT * (hi + 1);
    int result = RootSearch(empties, side, hi - 6, hi - 1, ASPIRATION_SELECTIVITY);
    while (result <= hi - 6 && !AbortPending()) {
        assessment->score = SCORE_UNIT * (hi - 7);
        hi = MakeOdd(result, STEP_UP);
        assessment->score = SCORE_UNIT * (hi + 1);
        result = RootSearch(empties, side, hi - 6, hi - 1, ASPIRATION_SELECTIVITY);
    }
    if (AbortPending()) return result;
    // A selective estimate above the proven bound would leave the exact window empty.
    const int g = std::min(MakeEven(result, STEP_DOWN), cap);
    const int top = std::min(g + 1, cap);
    PublishEstimate(empties, side, g, target, assessment);
    result = RootSearch(empties, side, g - 1, top, SELECTIVITY_EXACT);
    if (AbortPending()) return result;
    if (result >= top && top != cap)
        return ClimbExact(empties, side, result, cap, ClimbReport::FOUND_AT_LIMIT_ONLY, assessment);
    if (result <= g - 1) return DescendExact(empties, side, result, assessment);
    return result;
}

} // namespace

void InitEndgameTables() {
    ClearBestMoveCache();
    Reconstruct(endgame_state);
    Reconstruct(endgame_root);
    // (The neighbour masks are built at compile time.)
    BuildEndgameOrderTables();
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
            ClampedEndgameSearch(length, length + empties, side, -64, 64, selectivity,
                                 PassRule::PASS_ALLOWED);
            const int move = search_state.pv[length][length];
            // A stopped search or a line without a playable move ends the walk.
            if (AbortPending() || search_state.pv_length[length] <= length || !ValidateMove(move, side))
                break;
            ApplyMove(side, move, HashUpdate::HASH_UPDATED);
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

// The book: an exactly solved book move ends the solve, a win/loss/draw one does so when that suffices
// (else it is kept in *book_move for a solve that is stopped). Returns the move, or -1.
int SolveFromBook(int side, SolveGoal goal, Assessment* assessment, int* book_move,
                  Assessment* book_assessment) {
    Assessment found{};
    ListBookCandidates(side, BOOK_FLAG_EXACT);
    int move = PickBookMove(side, GameUpdate::LOOK_AHEAD, &found);
    if (move != -1) {
        *assessment = found;
        midgame_state.last_search_score = found.score / SCORE_UNIT;
        return move;
    }
    ListBookCandidates(side, BOOK_FLAG_WLD);
    move = PickBookMove(side, GameUpdate::LOOK_AHEAD, &found);
    if (move != -1) {
        if (goal == SolveGoal::WLD_ONLY) {
            *assessment = found;
            midgame_state.last_search_score = found.score / SCORE_UNIT;
            return move;
        }
        *book_move = move;
        *book_assessment = found;
    }
    SeedHashFromBook(BOOK_SEED_EMPTIES, 0);
    return -1;
}

// Selective passes at falling risk, each around the target, until one is stopped.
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
                       st->empties, BookBased::NOT_FROM_BOOK);
        SetOutcome(assessment, midgame_state.last_search_score, st->target);
        if (endgame_state.endgame_reporting)
            ReportEndgameStatus(st->empties, st->side, selectivity,
                                midgame_state.last_search_score == st->target ? EXACT_FLAGS : ALL_BOUND_FLAGS,
                                assessment);
    }
}

// A solve stopped or out of time after the selective passes: the selective result stands, or a book move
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
    if (st.echo) FlushStatusLine(stdout, FlushRule::FLUSH_IF_NEW);
    if (book_move != PASS_MOVE &&
        (book_assessment.outcome == OUTCOME_WIN || book_assessment.outcome == OUTCOME_DRAW)) {
        *assessment = book_assessment;
        midgame_state.last_search_score = book_assessment.score / SCORE_UNIT;
        return book_move;
    }
    return SoundRootMove(st.side);
}

// The win/loss/draw window, around an odd target, else on the side the selective passes point to.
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

// A solve stopped in the win/loss/draw search: the selective result and its line stand.
int AnswerStoppedWld(const SolveState& st, Assessment* assessment) {
    if (st.selective_done) {
        if (texts.print_progress && endgame_state.endgame_reporting)
            ReportEndgameStatus(st.empties, st.side, SELECTIVITY_EXACT,
                                midgame_state.last_search_score == st.target ? EXACT_FLAGS : ALL_BOUND_FLAGS,
                                assessment);
        if (st.echo) FlushStatusLine(stdout, FlushRule::FLUSH_IF_NEW);
        SetPv(st.saved_pv, st.saved_pv_length);
        midgame_state.last_search_score = st.fallback_score;
        ClearTimeAbort();
    } else {
        midgame_state.last_search_score = ABORT_SCORE;
    }
    return SoundRootMove(st.side);
}

// After the win/loss/draw search: a fail on the side the window leaves open is settled by a second search.
// Returns whether that search was stopped.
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

// The exact result's assessment and report.
void ReportExactResult(const SolveState& st, Assessment* assessment) {
    endgame_state.max_exact_empties = std::max(endgame_state.max_exact_empties, st.empties);
    assessment->category = CAT_EXACT;
    assessment->score = SCORE_UNIT * midgame_state.last_search_score;
    assessment->outcome = OutcomeOf(midgame_state.last_search_score, st.target);
    ReportEndgameStatus(st.empties, st.side, SELECTIVITY_EXACT, EXACT_FLAGS, assessment);
}

} // namespace

int RunEndgameSolver(int side, SolveGoal goal, StatusEcho echo_status, BookUse use_book, int score_handicap,
                     Assessment* assessment) {
    assert(side == SQ_BLACK || side == SQ_WHITE);
    // Nothing is known until a phase completes; no root move of an earlier solve counts.
    MakeAssessment(assessment, CAT_INTERRUPTED, OUTCOME_OPEN, 0, 0.0, 0, BookBased::NOT_FROM_BOOK);
    endgame_root.root_best_move = PASS_MOVE;
    SolveState st;
    st.side = side;
    st.echo = texts.print_progress != 0 || echo_status == StatusEcho::ECHO_STATUS;
    // The target: a result above it wins, below it loses.
    st.target = side == SQ_BLACK ? score_handicap : -score_handicap;
    const int target = st.target;
    const int cap = target % 2 != 0 ? target - 1 : target - 2;
    // The book.
    int book_move = PASS_MOVE;
    Assessment book_assessment{};
    if (use_book == BookUse::USE_BOOK) {
        const int move = SolveFromBook(side, goal, assessment, &book_move, &book_assessment);
        if (move != -1) return move;
    }
    // The polls and the root's disc counts; a hard time limit, the texts, the table only probed.
    midgame_state.nodes_at_last_poll = 0.0;
    pos.black_discs[pos.placed_count] = DiscsOfColour(SQ_BLACK);
    pos.white_discs[pos.placed_count] = DiscsOfColour(SQ_WHITE);
    st.empties = 64 - pos.black_discs[pos.placed_count] - pos.white_discs[pos.placed_count];
    const int empties = st.empties;
    SetHardLimit(0.45);
    ResetTimedOutput();
    SetTableUse(TableProbes::PROBES, TableStores::NO_STORES);
    // Selective passes at falling risk.
    if (empties >= 19) RunSelectivePasses(&st, assessment);
    // Stopped or out of time.
    const bool out_of_time = HardLimitReached(0.4);
    ElapsedMoveTime();
    if (AbortPending() || out_of_time) return AnswerStoppedSolve(st, book_move, book_assessment, assessment);
    // Win, loss or draw.
    int alpha, beta;
    WldWindow(st, &alpha, &beta);
    midgame_state.last_search_score = RootSearch(empties, side, alpha, beta, SELECTIVITY_EXACT);
    if (AbortPending()) return AnswerStoppedWld(st, assessment);
    // A fail on the side the window leaves open is settled by a second search.
    GetPv(st.saved_pv, &st.saved_pv_length);
    st.fallback_score = midgame_state.last_search_score;
    endgame_state.max_wld_empties = std::max(endgame_state.max_wld_empties, empties);
    bool aborted = SettleWld(st, &alpha, &beta);
    const int wld_score = midgame_state.last_search_score;
    // The proof stands for a later stop (the first search of a pair only bounded it).
    if (!aborted) st.fallback_score = wld_score;
    // The proven result published.
    if (!AbortPending()) {
        MakeAssessment(assessment, CAT_WLD, OUTCOME_OPEN, 0, 0.0, empties, BookBased::NOT_FROM_BOOK);
        SetOutcome(assessment, wld_score, target);
        if (endgame_state.endgame_reporting) {
            ReportEndgameStatus(empties, side, SELECTIVITY_EXACT,
                                wld_score == target ? EXACT_FLAGS : ALL_BOUND_FLAGS, assessment);
            if (st.echo) FlushStatusLine(stdout, FlushRule::FLUSH_IF_NEW);
        }
    }
    // The exact margin on the proven side, unless a draw (already exact) was found.
    Assessment remembered = *assessment;
    bool exact_phase = false;
    if (goal == SolveGoal::EXACT_SCORE && !AbortPending() && wld_score != target) {
        exact_phase = true;
        int result = wld_score >= beta ? ExactMarginOfWin(empties, side, wld_score, target, assessment)
                                       : ExactMarginOfLoss(empties, side, wld_score, target, cap, assessment);
        aborted = AbortPending();
        if (!aborted) midgame_state.last_search_score = result;
    }
    // A stopped phase gives back the proven win/loss/draw result with the best root move.
    if (aborted) {
        if (texts.print_progress && endgame_state.endgame_reporting) {
            ReportEndgameStatus(empties, side, SELECTIVITY_EXACT, EXACT_FLAGS, assessment);
            FlushStatusLine(stdout, FlushRule::FLUSH_IF_NEW);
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
    if (goal == SolveGoal::EXACT_SCORE && !aborted) ReportExactResult(st, assessment);
    if (st.echo) FlushStatusLine(stdout, FlushRule::FLUSH_IF_NEW);
    return SoundRootMove(side);
}

int MaxWldSolvedEmpties() {
    return endgame_state.max_wld_empties;
}

int MaxExactSolvedEmpties() {
    return endgame_state.max_exact_empties;
}

void SetEndgameReporting(Switch flag) {
    endgame_state.endgame_reporting = flag == Switch::SWITCH_ON;
}
