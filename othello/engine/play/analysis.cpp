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
            if (board[square] == SQ_EMPTY && MoveIsLegal(square, side)) return true;
        }
    return false;
}

// The value for side of the position after one of its moves: the opponent's search negated, or, when
// the opponent must pass, the side's own search; a game that has ended is scored exactly. With
// evaluate_only the searches are the static evaluation.
Assessment ValueAfterMove(int side, bool evaluate_only, int use_book, int depth, int exact_empties,
                          int wld_empties) {
    const int opponent = OpponentOf(side);
    Assessment result{};
    auto search = [&](int mover) {
        if (evaluate_only) {
            eval_count.units++;
            MakeAssessment(&result, CAT_MIDGAME, OUTCOME_OPEN, EvaluatePosition(mover), 0.0, 0, 0);
        } else {
            ChooseMove(mover, 0, 0, 0, 0, use_book, depth, exact_empties, wld_empties, &result);
        }
        return result;
    };
    const bool opponent_passes = evaluate_only ? !HasLegalMove(opponent) : false;
    if (!opponent_passes) {
        search(opponent);
        if (search_aborted || result.category != CAT_PASS) {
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
        if (search_aborted || result.category != CAT_PASS) return result;
    }
    const int margin = FinishedMargin(side);
    MakeAssessment(&result, CAT_EXACT,
                   margin > 0   ? OUTCOME_WIN
                   : margin < 0 ? OUTCOME_LOSS
                                : OUTCOME_DRAW,
                   margin * SCORE_UNIT, 0.0, 60 - placed_count, 0);
    return result;
}

// An analysis runs untimed, without budget or noise, from a freshly computed hash.
void BeginAnalysis(int side) {
    SetTimeChecks(0);
    SetBudgetChecks(0);
    SetNoiseEnabled(0);
    StartMoveClock(0.0);
    ClearTimeAccounts();
    ComputePositionHash(side, board);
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
            if (analysis_list[i - 1].assessment.score < analysis_list[i].assessment.score) {
                const AnalysedMove entry = analysis_list[i];
                analysis_list[i] = analysis_list[i - 1];
                analysis_list[i - 1] = entry;
                exchanged = true;
            }
        }
    }
}

void PrefillEntry(AnalysedMove* entry, int side, int move, int book_based) {
    entry->side = side;
    entry->move = move;
    entry->variation[0] = move;
    entry->variation_length = 1;
    MakeAssessment(&entry->assessment, CAT_FIXED, OUTCOME_OPEN, 0, 0.0, 0, book_based);
}

// The move followed by the current principal variation, as far as a variation holds.
void TakeVariation(AnalysedMove* entry, int move) {
    int length = pv_length[0];
    if (length < 0) length = 0;
    if (length > 60) length = 60;
    entry->variation[0] = move;
    for (int i = 0; i < length; i++) entry->variation[i + 1] = pv[0][i];
    entry->variation_length = length + 1;
}

} // namespace

int AnalyseAllMoves(int side, int use_book, int depth, int exact_empties, int wld_empties) {
    const int empties = 60 - placed_count;
    // 1.
    BeginAnalysis(side);
    analysis_count = 0;
    int best_move = 0;
    ClearBigCount(&node_count);
    ListLegalMoves(side);
    // The searches below reuse this ply's lists: keep the legal moves apart.
    int legal[64];
    const int legal_count = ply_move_count[placed_count];
    for (int i = 0; i < legal_count; i++) legal[i] = ply_moves[placed_count][i];
    // 2. Book moves get their book values at once.
    if (use_book) {
        const int mask = exact_empties >= empties ? BOOK_FLAG_EXACT
                         : wld_empties >= empties ? BOOK_FLAG_WLD
                                                  : 0;
        ListBookCandidates(side, mask);
        analysis_count = BookCandidateCount();
        for (int j = 0; j < analysis_count; j++) {
            BookCandidate candidate;
            GetBookCandidate(&candidate, j);
            AnalysedMove& entry = analysis_list[j];
            PrefillEntry(&entry, side, candidate.move, 1);
            entry.assessment.score = candidate.score;
            if (candidate.flags & (BOOK_FLAG_EXACT | BOOK_FLAG_WLD)) {
                entry.assessment.category = (candidate.flags & BOOK_FLAG_EXACT) ? CAT_EXACT : CAT_WLD;
                entry.assessment.score = SolvedBookScore(candidate.score, &entry.assessment.outcome);
            } else {
                entry.assessment.category = CAT_MIDGAME;
            }
        }
    }
    const int book_count = analysis_count;
    // 3.
    int best_score = -SCORE_SENTINEL;
    if (book_count > 0) {
        best_score = analysis_list[0].assessment.score;
        best_move = analysis_list[0].move;
    }
    // 4.
    SetAssessmentNegate(1);
    // 5.
    const int deepest = std::max({depth, exact_empties, wld_empties});
    const int order_depth = empties < 12 ? 1 : deepest >= 16 ? 6 : 4;
    // 6. A shallow ordering search of every move outside the book. Each search sets the hash for its own
    //    position, so the root's is put back after each.
    int list[64];
    int list_count = 0;
    const uint32_t root_hash_hi = hash_hi, root_hash_lo = hash_lo;
    for (int i = 0; i < legal_count; i++) {
        const int move = legal[i];
        bool in_book = false;
        for (int j = 0; j < book_count; j++) in_book = in_book || analysis_list[j].move == move;
        if (in_book) continue;
        list[list_count++] = move;
        ApplyMoveUnhashed(side, move);
        const Assessment value = ValueAfterMove(side, order_depth == 1, use_book, order_depth - 1, 0, 0);
        RetractMoveUnhashed(side, move);
        hash_hi = root_hash_hi;
        hash_lo = root_hash_lo;
        move_scores[placed_count][move] = value.score;
    }
    // 7.
    const int* scores = move_scores[placed_count];
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (int k = 1; k < list_count; k++) {
            if (scores[list[k - 1]] < scores[list[k]]) {
                std::swap(list[k - 1], list[k]);
                exchanged = true;
            }
        }
    }
    // 8. Entries for the searched moves, and their key offsets.
    KeyPair offsets[100] = {};
    const bool solving = std::max(exact_empties, wld_empties) >= empties;
    for (int k = 0; k < list_count; k++) {
        PrefillEntry(&analysis_list[book_count + k], side, list[k], 0);
        if (!solving) {
            offsets[list[k]].hi = static_cast<uint32_t>(std::abs(NextRandom()));
            offsets[list[k]].lo = static_cast<uint32_t>(std::abs(NextRandom()));
        }
    }
    // 9.
    const int saved_print_progress = print_progress;
    print_progress = 0;
    if (depth == 1) {
        ClearPv();
        black_discs[placed_count] = DiscsOfColour(SQ_BLACK);
        white_discs[placed_count] = DiscsOfColour(SQ_WHITE);
    }
    // 10. The schedule: shallow passes first, two plies deeper each time, the solves last.
    const int exact = std::min(exact_empties, empties);
    int cur_exact = exact < 12 || exact < empties ? exact : 6 + exact % 2;
    const int wld = std::min(wld_empties, empties);
    int cur_wld = wld < 14 || wld < empties ? wld : 8 + wld % 2;
    if ((exact == empties || wld == empties) && empties >= 17) depth = std::max(depth, empties - 12);
    int cur_depth = depth < 10 ? depth : 4 + depth % 2;
    bool first_pass = true;
    int kept_pv[PV_SIZE];
    int kept_length = 0;
    // 11. The passes.
    for (;;) {
        // 11.1
        if (cur_depth < depth)
            cur_depth += 2;
        else if (cur_wld < wld)
            cur_wld = wld;
        else
            cur_exact = exact;
        // 11.2
        for (int k = 0; k < list_count && !search_aborted; k++) {
            const int move = list[k];
            int t = 0;
            while (t < book_count + list_count - 1 && analysis_list[t].move != move) t++;
            SetHashModifiers(offsets[move].hi, offsets[move].lo);
            analysed_move = move;
            ApplyMove(side, move, 1);
            const Assessment result =
                ValueAfterMove(side, cur_depth == 1, use_book, cur_depth - 1, cur_exact - 1, cur_wld - 1);
            if (search_aborted) {
                RetractMove(side, move);
                break; // the entry keeps what it had
            }
            AnalysedMove& entry = analysis_list[t];
            entry.assessment = result;
            TakeVariation(&entry, move);
            if (result.score > best_score) {
                best_score = result.score;
                best_move = move;
                GetPv(kept_pv, &kept_length);
            }
            RetractMove(side, move);
            if (first_pass) analysis_count++;
            SortAnalysisList(analysis_count);
        }
        // 11.3 The next pass takes the moves in the order of their values.
        first_pass = false;
        int at = 0;
        for (int i = 0; i < book_count + list_count; i++) {
            const int move = analysis_list[i].move;
            for (int k = 0; k < list_count; k++)
                if (list[k] == move) {
                    list[k] = list[at];
                    list[at++] = move;
                    break;
                }
        }
        // 11.4
        if (search_aborted || (cur_depth == depth && cur_exact == exact && cur_wld == wld)) break;
    }
    // 12.
    print_progress = saved_print_progress;
    analysis_count = legal_count;
    if (best_move != 0)
        SetPvAfter(best_move, kept_pv, kept_length);
    else
        ClearPv();
    SetAssessmentNegate(0);
    if (legal_count > 0) SetCurrentAssessment(&analysis_list[0].assessment);
    // 13.
    SetHashModifiers(0, 0);
    SetTimeChecks(1);
    SetBudgetChecks(1);
    SetNoiseEnabled(1);
    search_depth += 1;
    analysed_move = 0;
    return best_move;
}

void PonderReplies(int side, int depth, int exact_empties, int wld_empties) {
    const int opponent = OpponentOf(side);
    // 1.
    SetTimeChecks(0);
    SetBudgetChecks(0);
    StartMoveClock(0.0);
    ClearTimeAccounts();
    ComputePositionHash(side, board);
    ClearBigCount(&node_count);
    // 2.
    TableEntry entry = ProbeTransposition(1);
    if (entry.draft == 0) entry = ProbeTransposition(0);
    const int hash_move = entry.draft != 0 ? entry.moves[0] : 0;
    // 3. An ordering search.
    const int saved_print_progress = print_progress;
    print_progress = 0;
    Assessment scratch{};
    ChooseMove(side, 0, 0, 0, 0, 0, std::min(depth, 8), 0, 0, &scratch);
    print_progress = saved_print_progress;
    // 4. (The ordering search listed the moves of this ply afresh.)
    ListLegalMoves(side);
    const int count = ply_move_count[placed_count];
    if (!search_aborted) {
        SortMovesByScore(count);
        MoveToFront(hash_move, count);
    }
    int moves[64];
    for (int i = 0; i < count; i++) moves[i] = ply_moves[placed_count][i];
    // 5.
    int kept_pv[PV_SIZE];
    int kept_length = -1;
    int first_move = 0;
    for (int i = 0; i < count && !search_aborted; i++) {
        const int move = moves[i];
        const double started = SecondsSinceReset();
        SetHintMove(move);
        analysed_move = move;
        ApplyMove(side, move, 1);
        ChooseMove(opponent, 0, 0, 0, 1, 0, depth, exact_empties, wld_empties, &scratch);
        RetractMove(side, move);
        ClearHintMove();
        AddMoveTime(move, SecondsSinceReset() - started);
        move_counts[move] = std::max(move_counts[move], search_depth - 1);
        if (i == 0) {
            first_move = move;
            GetPv(kept_pv, &kept_length);
        }
    }
    // 6.
    search_depth += 1;
    analysed_move = 0;
    if (kept_length >= 0)
        SetPvAfter(first_move, kept_pv, kept_length);
    else
        ClearPv();
    SetTimeChecks(1);
    SetBudgetChecks(1);
}

void AnalyseGivenMove(int side, int move, int use_book, int solve_exact) {
    const int e = solve_exact ? 60 : 0;
    // 1.
    BeginAnalysis(side);
    ClearBigCount(&node_count);
    // 2.
    analysis_count = 1;
    PrefillEntry(&analysis_list[0], side, move, 0);
    analysed_move = move;
    SetAssessmentNegate(1);
    ApplyMove(side, move, 1);
    // 3.
    analysis_list[0].assessment = ValueAfterMove(side, false, use_book, 59, e - 1, 59);
    // 4.
    if (search_aborted)
        MakeAssessment(&analysis_list[0].assessment, CAT_FIXED, OUTCOME_OPEN, 0, 0.0, 0, 0);
    else
        TakeVariation(&analysis_list[0], move);
    RetractMove(side, move);
    analysed_move = 0;
    SetAssessmentNegate(0);
    search_depth += 1;
    // 5. The engine's own choice.
    Assessment own{};
    const int choice = ChooseMove(side, 0, 0, 0, 0, use_book, 60, e, 60, &own);
    if (!search_aborted && choice != move && choice != PASS_MOVE) {
        analysis_count = 2;
        AnalysedMove& entry = analysis_list[1];
        entry.side = side;
        entry.move = choice;
        entry.assessment = own;
        int length = pv_length[0] < 0 ? 0 : pv_length[0] > 61 ? 61 : pv_length[0];
        for (int i = 0; i < length; i++) entry.variation[i] = pv[0][i];
        entry.variation_length = length;
        std::swap(analysis_list[0], analysis_list[1]);
    }
    // 6.
    SetPv(analysis_list[0].variation, analysis_list[0].variation_length);
    SetCurrentAssessment(&analysis_list[0].assessment);
    SetTimeChecks(1);
    SetBudgetChecks(1);
    SetNoiseEnabled(1);
}
