// The move computation. One call walks the sources of a move in a fixed order (pass, scripted line,
// opening tree, book, midgame iterations, endgame solve) and keeps the last one that produced a result;
// a search that was stopped before it finished anything never stands in for a result.
#include "othello/engine/play/move_computation.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "othello/engine/book/book.h"
#include "othello/engine/book/book_play.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/endgame/endgame_driver.h"
#include "othello/engine/eval/coeffs.h"
#include "othello/engine/openings/opening_tree.h"
#include "othello/engine/play/setup.h"
#include "othello/engine/search/abort.h"
#include "othello/engine/search/midgame.h"
#include "othello/engine/search/text.h"
#include "othello/engine/search/time_control.h"

ComputationState computation;

namespace {

constexpr int MAX_DEPTH_WHEN_SOLVING = 28;
constexpr int MAX_ITERATION_WHEN_SOLVING = 18;
constexpr int TIMED_DEPTH_LIMIT = 64;
constexpr int BOOK_MASK_EMPTIES = 29; // below this many empties the book offers only solved moves

void PrintMoveText(FILE* file, const char* format, int move) {
    char text[3];
    MoveText(move, text);
    std::fprintf(file, format, text[0], text[1]);
}

// A move taken without a search (a scripted line, the opening tree), as the principal variation's only move.
void TakeFixedMove(int move, const char* status, Assessment* fixed) {
    MakeAssessment(fixed, CAT_FIXED, OUTCOME_OPEN, 0, 0.0, 0, BookBased::FROM_BOOK);
    if (texts.print_progress) {
        StatusPrintf("%s", status);
        if (search_state.hint_move != 0) {
            char hint[3];
            MoveText(search_state.hint_move, hint);
            StatusPrintf("{%c%c} ", hint[0], hint[1]);
        }
        char text[3];
        MoveText(move, text);
        StatusPrintf("%c%c", text[0], text[1]);
    }
    ClearPv();
    SetPv(&move, 1);
}

// For timed computations: whether the endgame can be reached from this iteration.
bool EndgameReachable(int side, int d, int empties, int score) {
    double x = score * 1.3 / 128.0;
    x += side == SQ_BLACK ? -engine_settings.score_handicap : engine_settings.score_handicap;
    int w = timing.time_abort ? 5 : 6;
    for (double threshold : {4.0, 8.0, 16.0, 32.0, 48.0, 56.0})
        if (std::abs(x) > threshold) w++;
    if (computation.side_solved[side]) w += 4;
    return d + w + 26 >= 2 * empties || d + 3 >= empties;
}

} // namespace

SearchSchedule UntimedSchedule(int depth, int exact_empties, int wld_empties, int empties) {
    const bool solving = std::max(exact_empties, wld_empties) >= empties;
    int limit = depth;
    if (solving) {
        // The midgame only prepares the solve.
        depth = std::max(2, std::min({MAX_DEPTH_WHEN_SOLVING, depth, empties - 7}));
        limit = std::max(2, std::min({MAX_ITERATION_WHEN_SOLVING, depth, empties - 10}));
    }
    SearchSchedule schedule;
    // The first iteration at depth 2, or below it at the level's depth; there is none below depth 1.
    schedule.first_depth = std::max(1, limit >= 3 ? 2 : limit);
    // The last: d + 1 follows d while d + 1 <= limit and d + 1 + placed discs < 62.
    schedule.last_depth = std::max(schedule.first_depth, std::min(limit, empties + 1));
    schedule.solve = exact_empties >= empties ? SOLVE_EXACT : wld_empties >= empties ? SOLVE_WLD : SOLVE_NONE;
    return schedule;
}

namespace {

// The start of a computation: the trace's board, the disc counts, the legal moves (in the trace too), the
// position's hash and noise, the counters of a move of the game, the move scores, the depth, the texts and
// the time plan. Returns the number of legal moves.
int PrepareComputation(int side, GameUpdate update, MoveClock clock, FILE* trace) {
    // The trace's board.
    if (trace != nullptr)
        PrintBoard(trace, pos.board, side, PanelPart::PART_SHOWN, PanelPart::PART_HIDDEN,
                   PanelPart::PART_HIDDEN);
    // The disc counts of the position.
    pos.black_discs[pos.placed_count] = DiscsOfColour(SQ_BLACK);
    pos.white_discs[pos.placed_count] = DiscsOfColour(SQ_WHITE);
    // The legal moves, the hash and the noise.
    InitMoveTables();
    ListLegalMoves(side);
    ComputePositionHash(side, pos.board);
    DrawEvaluationNoise();
    const int move_count = pos.ply_move_count[pos.placed_count];
    // The legal moves in the trace.
    if (trace != nullptr) {
        std::fprintf(trace, "%d %s: ", move_count, "moves generated");
        for (int i = 0; i < move_count; i++)
            PrintMoveText(trace, "%c%c ", pos.ply_moves[pos.placed_count][i]);
        std::fprintf(trace, "\n");
    }
    // A move of the game counts afresh.
    if (update == GameUpdate::GAME_MOVE) {
        ClearBigCount(&counters.eval_count);
        ClearBigCount(&counters.node_count);
    }
    // No ordering score at this ply yet.
    for (int& score : search_state.move_scores[pos.placed_count]) score = 0;
    // The depth and the texts start afresh.
    computation.search_depth = 1;
    ResetTimedOutput();
    // The time plan; the stages behind the game given back.
    PlanMoveTime(clock.time, clock.increment, pos.placed_count + 4);
    if (search_state.hint_move == 0) ClearTimeAccounts();
    ReleaseStagesBelow(pos.placed_count);
    return move_count;
}

// No legal move: a pass.
int AnswerPass(Assessment* assessment, FILE* trace) {
    MakeAssessment(assessment, CAT_PASS, OUTCOME_OPEN, 0, 0.0, 0, BookBased::NOT_FROM_BOOK);
    SetCurrentAssessment(assessment);
    if (texts.print_progress) {
        StatusPrintf("-->         ");
        char* text = AssessmentText(*assessment, TextForm::BRIEF_TEXT);
        StatusPrintf("%-8s  ", text);
        std::free(text);
    }
    if (trace != nullptr) {
        std::fprintf(trace, "%s: %s\n", "Best move", "pass");
        std::fclose(trace);
    }
    computation.move_time_used = 0.0;
    ClearPv();
    return PASS_MOVE;
}

// A move taken without a search, from the scripted line, the opening tree or the book (near
// the end only moves into positions solved as far as the level solves); -1 when none offers one.
int FixedMove(int side, GameUpdate update, BookUse use_book, int empties, int exact_empties, int wld_empties,
              Assessment* fixed) {
    // A scripted line.
    if (engine_settings.scripted_opening != nullptr) {
        const int mv = MatchScriptedOpening(side, engine_settings.scripted_opening);
        if (mv != -1) {
            TakeFixedMove(mv, "-->   Forced opening move        ", fixed);
            return mv;
        }
    }
    // The opening tree.
    if (engine_settings.consult_opening_tree && use_book == BookUse::USE_BOOK) {
        const int mv = PickTreeOpening(pos.board, side, TreeOrder::UNSORTED_CONTINUATIONS);
        if (mv != -1) {
            char status[64];
            std::snprintf(status, sizeof status, "-->   %s        ", "Thor database");
            TakeFixedMove(mv, status, fixed);
            return mv;
        }
    }
    // The book.
    if (use_book == BookUse::USE_BOOK) {
        int mask = EVERY_BOOK_MOVE;
        if (empties < BOOK_MASK_EMPTIES) {
            if (wld_empties >= empties) mask = BOOK_FLAG_WLD;
            if (exact_empties >= empties) mask = BOOK_FLAG_EXACT;
        }
        ListBookCandidates(side, mask);
        const int mv = PickBookMove(side, update, fixed);
        if (mv != -1) {
            SetCurrentAssessment(fixed);
            return mv;
        }
    }
    return -1;
}

// The midgame iterations, from the schedule's first depth (2 when timed) until the limit, a stop,
// or, timed, an iteration from which the endgame can be reached (*skip). Returns the last iteration's
// move.
int RunIterations(int side, GameUpdate update, Timing timed, const SearchSchedule& schedule, int empties,
                  Assessment* midgame, int* skip) {
    ClearTimeAbort();
    ClearBudgetStop();
    SetBudgetChecks(update == GameUpdate::GAME_MOVE ? Switch::SWITCH_ON : Switch::SWITCH_OFF);
    SetTableUse(TableProbes::PROBES, TableStores::STORES);
    const bool clocked = timed == Timing::TIMED;
    const int limit = clocked ? TIMED_DEPTH_LIMIT : schedule.last_depth;
    int d = clocked ? 2 : schedule.first_depth;
    int iteration_move = PASS_MOVE;
    for (;;) {
        computation.search_depth = d;
        iteration_move = RunMidgameSearch(side, d, update, midgame);
        SetCurrentAssessment(midgame);
        if (clocked && midgame->category != CAT_INTERRUPTED &&
            EndgameReachable(side, d, empties, midgame->score))
            *skip = 1;
        d++;
        if (timing.time_abort || BudgetStopped() || polling.search_aborted || d > limit ||
            d + pos.placed_count >= 62 || *skip)
            break;
    }
    return iteration_move;
}

// The end of a computation: the time and counters of a move of the game, the trace's last lines, the
// principal variation completed to the end, and the trace closed.
void FinishComputation(int side, GameUpdate update, int source, int move, const Assessment& assessment,
                       FILE* trace) {
    // The time and the counters of a move of the game.
    computation.move_time_used = ElapsedMoveTime();
    if (update == GameUpdate::GAME_MOVE) {
        computation.total_time_used += computation.move_time_used;
        AddBigCount(&computation.total_eval_count, &counters.eval_count);
        AddBigCount(&computation.total_node_count, &counters.node_count);
    }
    ClearTimeAbort();
    // The trace's last lines.
    if (trace != nullptr) {
        if (source == SOURCE_FIXED) {
            char* text = AssessmentText(assessment, TextForm::FULL_TEXT);
            char square[3];
            MoveText(move, square);
            std::fprintf(trace, "%s: %c%c  %s\n", "Move chosen", square[0], square[1], text);
            std::free(text);
        } else {
            FlushStatusLine(trace, FlushRule::FLUSH_ALWAYS);
        }
    }
    // The principal variation completed to the end.
    if (search_state.hint_move == 0) {
        FillPvToEnd(side);
        if (trace != nullptr) PrintPV(trace);
    }
    // The trace closed.
    if (trace != nullptr) std::fclose(trace);
}

} // namespace

int ChooseMove(int side, GameUpdate update, MoveClock clock, Timing timed, BookUse use_book, int depth,
               int exact_empties, int wld_empties, Assessment* assessment) {
    const int empties = 60 - pos.placed_count;
    // The start: the trace, the legal moves, the counters, the time plan.
    FILE* trace = engine_settings.log_enabled ? std::fopen(engine_settings.log_path, "a") : nullptr;
    const int move_count = PrepareComputation(side, update, clock, trace);
    const int first = move_count > 0 ? pos.ply_moves[pos.placed_count][0] : PASS_MOVE;
    // No legal move: a pass.
    if (move_count == 0) return AnswerPass(assessment, trace);
    // Nothing of an earlier computation's line may stand for this one.
    int source = SOURCE_NONE;
    int move = PASS_MOVE;
    Assessment fixed{}, midgame{}, endgame{};
    ClearPv();
    // A scripted line, the opening tree, the book.
    const int fixed_move = FixedMove(side, update, use_book, empties, exact_empties, wld_empties, &fixed);
    const bool chosen = fixed_move != -1;
    if (chosen) source = SOURCE_FIXED, move = fixed_move;
    // The depths of an untimed computation.
    const bool solving = std::max(exact_empties, wld_empties) >= empties;
    const SearchSchedule schedule = UntimedSchedule(depth, exact_empties, wld_empties, empties);
    // An untimed request always searches; a timed one uses the flag to record that the end is near.
    int skip = 0;
    // The midgame iterations; an iteration stopped before any finished leaves nothing to take.
    if (!chosen) {
        const int iteration_move = RunIterations(side, update, timed, schedule, empties, &midgame, &skip);
        if (midgame.category != CAT_INTERRUPTED && ValidateMove(iteration_move, side)) {
            source = SOURCE_MIDGAME;
            move = iteration_move;
        }
    }
    // The endgame solve (untimed: whenever the level covers the empties, replacing a book move).
    const bool clocked = timed == Timing::TIMED;
    if (!polling.search_aborted &&
        ((clocked && skip) || (clocked && chosen && pos.placed_count >= 32) || (!clocked && solving))) {
        computation.search_depth = empties;
        ClearTimeAbort();
        const int mv =
            RunEndgameSolver(side, exact_empties < empties ? SolveGoal::WLD_ONLY : SolveGoal::EXACT_SCORE,
                             StatusEcho::NO_ECHO, use_book, engine_settings.score_handicap, &endgame);
        // A solve stopped before its first phase finished leaves the earlier result standing.
        if (endgame.category != CAT_INTERRUPTED && ValidateMove(mv, side)) {
            SetCurrentAssessment(&endgame);
            source = SOURCE_ENDGAME;
            move = mv;
            if (update == GameUpdate::GAME_MOVE) computation.side_solved[side] = 1;
        }
    }
    // The result by its source.
    switch (source) {
    case SOURCE_FIXED:
        *assessment = fixed;
        break;
    case SOURCE_MIDGAME:
        *assessment = midgame;
        break;
    case SOURCE_ENDGAME:
        *assessment = endgame;
        break;
    default:
        move = first;
        MakeAssessment(assessment, CAT_INTERRUPTED, OUTCOME_OPEN, 0, 0.0, 0, BookBased::NOT_FROM_BOOK);
        if (trace != nullptr) std::fprintf(trace, "<%s>\n", "Interrupted move");
        break;
    }
    SetCurrentAssessment(assessment);
    // The end: time, counters, trace and the completed line.
    FinishComputation(side, update, source, move, *assessment, trace);
    return move;
}

void GetSearchStatistics(int* depth, double* nodes) {
    *depth = computation.search_depth + (computation.analysed_move != 0 ? 1 : 0);
    *nodes = BigCountValue(&counters.node_count);
}

int GetPrincipalVariation(int* moves) {
    int count = 0;
    if (computation.analysed_move != 0) moves[count++] = computation.analysed_move;
    int length = search_state.pv_length[0];
    if (length < 0) length = 0;
    if (length > PV_SIZE) length = PV_SIZE;
    for (int i = 0; i < length; i++) moves[count++] = search_state.pv[0][i];
    return count;
}
