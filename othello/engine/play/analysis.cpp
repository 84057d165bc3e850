// The analysis of all moves. Every search below is made for the opponent after one of the side's moves
// (or for the side again when the opponent must pass), so results are turned to the side's point of view
// here and published negated. Each analysed move searches with a pair of random key offsets of its own
// while no solve lies ahead, so the table entries of different root moves stay apart; a solve shares
// them, since its results are exact whatever move led there.
#include "othello/engine/play/analysis.h"

#include <algorithm>
#include <cstdlib>

#include "othello/engine/book/book.h"
#include "othello/engine/book/book_play.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/counters.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/random.h"
#include "othello/engine/core/score.h"
#include "othello/engine/eval/eval.h"
#include "othello/engine/play/move_computation.h"
#include "othello/engine/search/abort.h"
#include "othello/engine/search/midgame.h"
#include "othello/engine/search/search.h"
#include "othello/engine/search/text.h"
#include "othello/engine/search/time_control.h"

namespace {

// How ValueAfterMove values a move: by the searches, or (a pass of depth 1) by the static evaluation alone.
enum class Valuing { SEARCHED, EVALUATED_ONLY };

struct KeyPair {
    uint32_t hi;
    uint32_t lo;
};

// The final margin for side of a game that has ended (neither side can move), empties to the winner.
int FinishedMargin(int side) {
    const int own = DiscsOfColour(side);
    const int opp = DiscsOfColour(OpponentOf(side));
    if (own > opp) return 64 - 2 * opp;
    if (own < opp) return 2 * own - 64;
    return 0;
}

bool HasLegalMove(int side) {
    for (int row = 1; row <= 8; row++)
        for (int column = 1; column <= 8; column++) {
            const int square = SquareOf(row, column);
            if (pos.board[square] == SQ_EMPTY && MoveIsLegal(square, side)) return true;
        }
    return false;
}

// The value for side of the position after one of its moves: the opponent's search negated, or, when
// the opponent must pass, the side's own search; a game that has ended is scored exactly. With
// Valuing::EVALUATED_ONLY the searches are the static evaluation.
Assessment ValueAfterMove(int side, Valuing valuing, BookUse use_book, int depth, int exact_empties,
                          int wld_empties) {
    const bool evaluate_only = valuing == Valuing::EVALUATED_ONLY;
    const int opponent = OpponentOf(side);
    Assessment result{};
    auto search = [&](int mover) {
        if (evaluate_only) {
            counters.eval_count.units++;
            MakeAssessment(&result, CAT_MIDGAME, OUTCOME_OPEN, EvaluatePosition(mover), 0.0, 0,
                           BookBased::NOT_FROM_BOOK);
        } else {
            ChooseMove(mover, GameUpdate::LOOK_AHEAD, NO_CLOCK, Timing::UNTIMED, use_book, depth,
                       exact_empties, wld_empties, &result);
        }
        return result;
    };
    const bool opponent_passes = evaluate_only ? !HasLegalMove(opponent) : false;
    if (!opponent_passes) {
        search(opponent);
        if (polling.search_aborted || result.category != CAT_PASS) {
            // A result for the opponent: the other side's point of view.
            result.score = -result.score;
            if (result.outcome == OUTCOME_WIN)
                result.outcome = OUTCOME_LOSS;
            else if (result.outcome == OUTCOME_LOSS)
                result.outcome = OUTCOME_WIN;
            return result;
        }
    }
    // The opponent must pass: the side moves again.
    const bool side_passes = evaluate_only ? !HasLegalMove(side) : false;
    if (!side_passes) {
        search(side);
        if (polling.search_aborted || result.category != CAT_PASS) return result;
    }
    const int margin = FinishedMargin(side);
    MakeAssessment(&result, CAT_EXACT,
                   margin > 0   ? OUTCOME_WIN
                   : margin < 0 ? OUTCOME_LOSS
                                : OUTCOME_DRAW,
                   margin * SCORE_UNIT, 0.0, 60 - pos.placed_count, BookBased::NOT_FROM_BOOK);
    return result;
}

// An analysis runs untimed, without budget or noise, from a freshly computed hash.
void BeginAnalysis(int side) {
    SetTimeChecks(Switch::SWITCH_OFF);
    SetBudgetChecks(Switch::SWITCH_OFF);
    SetNoiseEnabled(Switch::SWITCH_OFF);
    StartMoveClock(0.0);
    ClearTimeAccounts();
    ComputePositionHash(side, pos.board);
}

// The principal variation := move followed by line.
void SetPvAfter(int move, const int* line, int length) {
    int moves[PV_SIZE];
    moves[0] = move;
    int count = 1;
    for (int i = 0; i < length && count < PV_SIZE; i++) moves[count++] = line[i];
    SetPv(moves, count);
}

// Stable bubble sort of the first count entries of the list by assessment score, best first.
void SortAnalysisList(int count) {
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (int i = 1; i < count; i++) {
            if (polling.analysis_list[i - 1].assessment.score < polling.analysis_list[i].assessment.score) {
                const AnalysedMove entry = polling.analysis_list[i];
                polling.analysis_list[i] = polling.analysis_list[i - 1];
                polling.analysis_list[i - 1] = entry;
                exchanged = true;
            }
        }
    }
}

void PrefillEntry(AnalysedMove* entry, int side, int move, BookBased book_based) {
    entry->side = side;
    entry->move = move;
    entry->variation[0] = move;
    entry->variation_length = 1;
    MakeAssessment(&entry->assessment, CAT_FIXED, OUTCOME_OPEN, 0, 0.0, 0, book_based);
}

// The move followed by the current principal variation, as far as a variation holds.
void TakeVariation(AnalysedMove* entry, int move) {
    int length = search_state.pv_length[0];
    if (length < 0) length = 0;
    if (length > 60) length = 60;
    entry->variation[0] = move;
    for (int i = 0; i < length; i++) entry->variation[i + 1] = search_state.pv[0][i];
    entry->variation_length = length + 1;
}

} // namespace

namespace {

// The book moves get their book values at once (near the end only moves into positions solved as far as
// the level solves). Returns their number.
int EnterBookMoves(int side, int empties, int exact_empties, int wld_empties) {
    const int mask = exact_empties >= empties ? BOOK_FLAG_EXACT : wld_empties >= empties ? BOOK_FLAG_WLD : 0;
    ListBookCandidates(side, mask);
    const int count = BookCandidateCount();
    for (int j = 0; j < count; j++) {
        BookCandidate candidate;
        GetBookCandidate(&candidate, j);
        AnalysedMove& entry = polling.analysis_list[j];
        PrefillEntry(&entry, side, candidate.move, BookBased::FROM_BOOK);
        entry.assessment.score = candidate.score;
        if (candidate.flags & (BOOK_FLAG_EXACT | BOOK_FLAG_WLD)) {
            entry.assessment.category = (candidate.flags & BOOK_FLAG_EXACT) ? CAT_EXACT : CAT_WLD;
            entry.assessment.score = SolvedBookScore(candidate.score, &entry.assessment.outcome);
        } else {
            entry.assessment.category = CAT_MIDGAME;
        }
    }
    return count;
}

// The ordering: every legal move outside the book into list, valued by a shallow ordering search (each
// search sets the hash for its own position, so the root's is put back after each), best first. Returns
// their number.
int OrderSearchedMoves(int side, const int* legal, int legal_count, int book_count, int order_depth,
                       BookUse use_book, int list[64]) {
    int list_count = 0;
    const uint32_t root_hash_hi = pos.hash_hi, root_hash_lo = pos.hash_lo;
    for (int i = 0; i < legal_count; i++) {
        const int move = legal[i];
        bool in_book = false;
        for (int j = 0; j < book_count; j++) in_book = in_book || polling.analysis_list[j].move == move;
        if (in_book) continue;
        list[list_count++] = move;
        ApplyMoveUnhashed(side, move);
        const Assessment value =
            ValueAfterMove(side, order_depth == 1 ? Valuing::EVALUATED_ONLY : Valuing::SEARCHED, use_book,
                           order_depth - 1, 0, 0);
        RetractMoveUnhashed(side, move);
        pos.hash_hi = root_hash_hi;
        pos.hash_lo = root_hash_lo;
        search_state.move_scores[pos.placed_count][move] = value.score;
    }
    const int* scores = search_state.move_scores[pos.placed_count];
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (int k = 1; k < list_count; k++) {
            if (scores[list[k - 1]] < scores[list[k]]) {
                std::swap(list[k - 1], list[k]);
                exchanged = true;
            }
        }
    }
    return list_count;
}

// The passes' depths, each growing to the level's: the midgame depth two plies at a time from a
// shallow start, then the win/loss/draw solve, then the exact one.
struct AnalysisDepths {
    int depth, exact, wld;             // the level's, held to the empties
    int cur_depth, cur_exact, cur_wld; // the pass's
};

AnalysisDepths PlanAnalysisDepths(int depth, int exact_empties, int wld_empties, int empties) {
    AnalysisDepths d{};
    d.exact = std::min(exact_empties, empties);
    d.cur_exact = d.exact < 12 || d.exact < empties ? d.exact : 6 + d.exact % 2;
    d.wld = std::min(wld_empties, empties);
    d.cur_wld = d.wld < 14 || d.wld < empties ? d.wld : 8 + d.wld % 2;
    if ((d.exact == empties || d.wld == empties) && empties >= 17) depth = std::max(depth, empties - 12);
    d.depth = depth;
    d.cur_depth = depth < 10 ? depth : 4 + depth % 2;
    return d;
}

// The next pass's depths: two midgame plies more, else the win/loss/draw solve, else the exact one.
void DeepenAnalysis(AnalysisDepths* d) {
    if (d->cur_depth < d->depth)
        d->cur_depth += 2;
    else if (d->cur_wld < d->wld)
        d->cur_wld = d->wld;
    else
        d->cur_exact = d->exact;
}

// The best move an analysis found, its value and its principal variation.
struct AnalysisBest {
    int score;
    int move;
    int pv[PV_SIZE];
    int pv_length;
};

// One pass over the searched moves at the pass's depths, each with its key offsets; an entry takes
// its new value, the list stays sorted. A stop leaves the move's entry as it was.
void RunAnalysisPass(int side, const int* list, int list_count, int book_count, const KeyPair* offsets,
                     BookUse use_book, const AnalysisDepths& d, bool first_pass, AnalysisBest* best) {
    for (int k = 0; k < list_count && !polling.search_aborted; k++) {
        const int move = list[k];
        int t = 0;
        while (t < book_count + list_count - 1 && polling.analysis_list[t].move != move) t++;
        SetHashModifiers(offsets[move].hi, offsets[move].lo);
        computation.analysed_move = move;
        ApplyMove(side, move, HashUpdate::HASH_UPDATED);
        const Assessment result =
            ValueAfterMove(side, d.cur_depth == 1 ? Valuing::EVALUATED_ONLY : Valuing::SEARCHED, use_book,
                           d.cur_depth - 1, d.cur_exact - 1, d.cur_wld - 1);
        if (polling.search_aborted) {
            RetractMove(side, move);
            break; // the entry keeps what it had
        }
        AnalysedMove& entry = polling.analysis_list[t];
        entry.assessment = result;
        TakeVariation(&entry, move);
        if (result.score > best->score) {
            best->score = result.score;
            best->move = move;
            GetPv(best->pv, &best->pv_length);
        }
        RetractMove(side, move);
        if (first_pass) polling.analysis_count++;
        SortAnalysisList(polling.analysis_count);
    }
}

// The searched moves in the order of their entries' values, for the next pass.
void ReorderByValue(int* list, int list_count, int book_count) {
    int at = 0;
    for (int i = 0; i < book_count + list_count; i++) {
        const int move = polling.analysis_list[i].move;
        for (int k = 0; k < list_count; k++)
            if (list[k] == move) {
                list[k] = list[at];
                list[at++] = move;
                break;
            }
    }
}

} // namespace

int AnalyseAllMoves(int side, BookUse use_book, int depth, int exact_empties, int wld_empties) {
    const int empties = 60 - pos.placed_count;
    // No checks, no noise, the clock and the hash afresh; no entry yet.
    BeginAnalysis(side);
    polling.analysis_count = 0;
    ClearBigCount(&counters.node_count);
    ListLegalMoves(side);
    // The searches below reuse this ply's lists: keep the legal moves apart.
    int legal[64];
    const int legal_count = pos.ply_move_count[pos.placed_count];
    for (int i = 0; i < legal_count; i++) legal[i] = pos.ply_moves[pos.placed_count][i];
    // Book moves get their book values at once.
    if (use_book == BookUse::USE_BOOK)
        polling.analysis_count = EnterBookMoves(side, empties, exact_empties, wld_empties);
    const int book_count = polling.analysis_count;
    // The best so far: the best book move, else nothing.
    AnalysisBest best{-SCORE_SENTINEL, 0, {}, 0};
    if (book_count > 0) {
        best.score = polling.analysis_list[0].assessment.score;
        best.move = polling.analysis_list[0].move;
    }
    // Every search below is the opponent's: its assessments are turned to the side's view.
    SetAssessmentNegate(Switch::SWITCH_ON);
    // The ordering depth: evaluation alone near the end, else 3 or 5 plies.
    const int deepest = std::max({depth, exact_empties, wld_empties});
    const int order_depth = empties < 12 ? 1 : deepest >= 16 ? 6 : 4;
    // A shallow ordering search of every move outside the book, best first.
    int list[64];
    const int list_count =
        OrderSearchedMoves(side, legal, legal_count, book_count, order_depth, use_book, list);
    // Entries for the searched moves, and their key offsets.
    KeyPair offsets[100] = {};
    const bool solving = std::max(exact_empties, wld_empties) >= empties;
    for (int k = 0; k < list_count; k++) {
        PrefillEntry(&polling.analysis_list[book_count + k], side, list[k], BookBased::NOT_FROM_BOOK);
        if (!solving) {
            offsets[list[k]].hi = static_cast<uint32_t>(std::abs(NextRandom()));
            offsets[list[k]].lo = static_cast<uint32_t>(std::abs(NextRandom()));
        }
    }
    // No progress text during the passes; a depth-1 analysis starts from an empty line.
    const int saved_print_progress = texts.print_progress;
    texts.print_progress = 0;
    if (depth == 1) {
        ClearPv();
        pos.black_discs[pos.placed_count] = DiscsOfColour(SQ_BLACK);
        pos.white_discs[pos.placed_count] = DiscsOfColour(SQ_WHITE);
    }
    // The schedule: shallow passes first, two plies deeper each time, the solves last.
    AnalysisDepths d = PlanAnalysisDepths(depth, exact_empties, wld_empties, empties);
    // The passes; the next takes the moves in the order of their values.
    for (bool first_pass = true;; first_pass = false) {
        DeepenAnalysis(&d);
        RunAnalysisPass(side, list, list_count, book_count, offsets, use_book, d, first_pass, &best);
        ReorderByValue(list, list_count, book_count);
        // Until a stop, or the last pass at the level's depths.
        if (polling.search_aborted ||
            (d.cur_depth == d.depth && d.cur_exact == d.exact && d.cur_wld == d.wld))
            break;
    }
    // Every legal move's entry shows; the best move's line and its assessment are published.
    texts.print_progress = saved_print_progress;
    polling.analysis_count = legal_count;
    if (best.move != 0)
        SetPvAfter(best.move, best.pv, best.pv_length);
    else
        ClearPv();
    SetAssessmentNegate(Switch::SWITCH_OFF);
    if (legal_count > 0) SetCurrentAssessment(&polling.analysis_list[0].assessment);
    // The switches back, the depth counted.
    SetHashModifiers(0, 0);
    SetTimeChecks(Switch::SWITCH_ON);
    SetBudgetChecks(Switch::SWITCH_ON);
    SetNoiseEnabled(Switch::SWITCH_ON);
    computation.search_depth += 1;
    computation.analysed_move = 0;
    return best.move;
}

void PonderReplies(int side, int depth, int exact_empties, int wld_empties) {
    const int opponent = OpponentOf(side);
    // No checks; the clock, the accounts, the hash and the node count afresh.
    SetTimeChecks(Switch::SWITCH_OFF);
    SetBudgetChecks(Switch::SWITCH_OFF);
    StartMoveClock(0.0);
    ClearTimeAccounts();
    ComputePositionHash(side, pos.board);
    ClearBigCount(&counters.node_count);
    // The hash move: the endgame's entry, else the midgame's.
    TableEntry entry = ProbeTransposition(TableSlots::ENDGAME_SLOTS);
    if (entry.draft == 0) entry = ProbeTransposition(TableSlots::MIDGAME_SLOTS);
    const int hash_move = entry.draft != 0 ? entry.moves[0] : 0;
    // An ordering search.
    const int saved_print_progress = texts.print_progress;
    texts.print_progress = 0;
    Assessment scratch{};
    ChooseMove(side, GameUpdate::LOOK_AHEAD, NO_CLOCK, Timing::UNTIMED, BookUse::NO_BOOK, std::min(depth, 8),
               0, 0, &scratch);
    texts.print_progress = saved_print_progress;
    // The moves by their ordering scores, the hash move first. (The ordering search listed the moves of
    // this ply afresh.)
    ListLegalMoves(side);
    const int count = pos.ply_move_count[pos.placed_count];
    if (!polling.search_aborted) {
        SortMovesByScore(count);
        MoveToFront(hash_move, count);
    }
    int moves[64];
    for (int i = 0; i < count; i++) moves[i] = pos.ply_moves[pos.placed_count][i];
    // Each reply prepared by a timed search of the opponent's answer, its time and depth accounted.
    int kept_pv[PV_SIZE];
    int kept_length = -1;
    int first_move = 0;
    for (int i = 0; i < count && !polling.search_aborted; i++) {
        const int move = moves[i];
        const double started = SecondsSinceReset();
        SetHintMove(move);
        computation.analysed_move = move;
        ApplyMove(side, move, HashUpdate::HASH_UPDATED);
        ChooseMove(opponent, GameUpdate::LOOK_AHEAD, NO_CLOCK, Timing::TIMED, BookUse::NO_BOOK, depth,
                   exact_empties, wld_empties, &scratch);
        RetractMove(side, move);
        ClearHintMove();
        AddMoveTime(move, SecondsSinceReset() - started);
        time_accounts.move_counts[move] =
            std::max(time_accounts.move_counts[move], computation.search_depth - 1);
        if (i == 0) {
            first_move = move;
            GetPv(kept_pv, &kept_length);
        }
    }
    // The depth counted; the line is the first move's; the switches back.
    computation.search_depth += 1;
    computation.analysed_move = 0;
    if (kept_length >= 0)
        SetPvAfter(first_move, kept_pv, kept_length);
    else
        ClearPv();
    SetTimeChecks(Switch::SWITCH_ON);
    SetBudgetChecks(Switch::SWITCH_ON);
}

void AnalyseGivenMove(int side, int move, BookUse use_book, GivenMoveSolve solve) {
    const int e = solve == GivenMoveSolve::GIVEN_MOVE_EXACT ? 60 : 0;
    // No checks, no noise, the clock and the hash afresh.
    BeginAnalysis(side);
    ClearBigCount(&counters.node_count);
    // The given move's entry; the move played.
    polling.analysis_count = 1;
    PrefillEntry(&polling.analysis_list[0], side, move, BookBased::NOT_FROM_BOOK);
    computation.analysed_move = move;
    SetAssessmentNegate(Switch::SWITCH_ON);
    ApplyMove(side, move, HashUpdate::HASH_UPDATED);
    // The given move solved to the end.
    polling.analysis_list[0].assessment = ValueAfterMove(side, Valuing::SEARCHED, use_book, 59, e - 1, 59);
    // A stop leaves the entry unvalued; else it takes the line found.
    if (polling.search_aborted)
        MakeAssessment(&polling.analysis_list[0].assessment, CAT_FIXED, OUTCOME_OPEN, 0, 0.0, 0,
                       BookBased::NOT_FROM_BOOK);
    else
        TakeVariation(&polling.analysis_list[0], move);
    RetractMove(side, move);
    computation.analysed_move = 0;
    SetAssessmentNegate(Switch::SWITCH_OFF);
    computation.search_depth += 1;
    // The engine's own choice, first when it differs from the given move.
    Assessment own{};
    const int choice =
        ChooseMove(side, GameUpdate::LOOK_AHEAD, NO_CLOCK, Timing::UNTIMED, use_book, 60, e, 60, &own);
    if (!polling.search_aborted && choice != move && choice != PASS_MOVE) {
        polling.analysis_count = 2;
        AnalysedMove& entry = polling.analysis_list[1];
        entry.side = side;
        entry.move = choice;
        entry.assessment = own;
        int length = search_state.pv_length[0] < 0    ? 0
                     : search_state.pv_length[0] > 61 ? 61
                                                      : search_state.pv_length[0];
        for (int i = 0; i < length; i++) entry.variation[i] = search_state.pv[0][i];
        entry.variation_length = length;
        std::swap(polling.analysis_list[0], polling.analysis_list[1]);
    }
    // The first entry's line and assessment published; the switches back.
    SetPv(polling.analysis_list[0].variation, polling.analysis_list[0].variation_length);
    SetCurrentAssessment(&polling.analysis_list[0].assessment);
    SetTimeChecks(Switch::SWITCH_ON);
    SetBudgetChecks(Switch::SWITCH_ON);
    SetNoiseEnabled(Switch::SWITCH_ON);
}
