// Book building. All walks play moves on the global board and take them back in pairs, so the board,
// placed_count and the undo stack come back as they were; searches compute their own position hash.
// The walk flag marks the positions a run still has to visit: a run sets it where it wants work done
// and every visit clears it, so each position is handled once per run and no flag outlives the run.
#include "othello/engine/book_build/book_build.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

#include "othello/engine/book/book_play.h"
#include "othello/engine/book_build/book_walk.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/fatal.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/score.h"
#include "othello/engine/endgame/endgame_driver.h"
#include "othello/engine/engine.h"
#include "othello/engine/eval/coeffs.h"
#include "othello/engine/play/setup.h"
#include "othello/engine/search/abort.h"
#include "othello/engine/search/midgame.h"
#include "othello/engine/search/search.h"
#include "othello/engine/search/text.h"
#include "othello/engine/search/time_control.h"

BookRunCounters book_run;

namespace {

constexpr int SOLVED_FLAGS = BOOK_FLAG_WLD | BOOK_FLAG_EXACT;
constexpr int DRAW_AVOIDED = 29999; // a solved draw that a side avoids, as its ancestors see it
constexpr int MAX_BOOK_DEPTH = 63;  // what the depth bits of the flags hold

long long minimax_visits = 0;
int shard_index = 0;
int shard_count = 1;
// The last position entered from a game that did not finish is solved exactly only when it has at most
// this many empty squares (SetFinalSolveEmpties).
int final_solve_empties = 60;

bool InShard(int record) {
    return record % shard_count == shard_index;
}

bool IsSolved(const BookPosition& position) {
    return (position.flags & SOLVED_FLAGS) != 0;
}

void ClearFlags(BookPosition* position, int flags) {
    position->flags = static_cast<uint16_t>(position->flags & ~flags);
}

void SetBothValues(BookPosition* position, int value) {
    position->black_value = static_cast<int16_t>(value);
    position->white_value = static_cast<int16_t>(value);
}

// The symmetry of the board's code (the board stands at a book position).
int SymmetryHere() {
    int code1, code2, symmetry;
    BookPositionCode(&code1, &code2, &symmetry);
    return symmetry;
}

// The leaving move of record on the actual board, or -1.
int LeavingMoveHere(const BookPosition& position) {
    return position.alt_move > 0 ? book.inverse_maps[SymmetryHere()][position.alt_move] : -1;
}

// Final disc difference with the empty squares given to the winner.
int FinalDifference() {
    const int black = DiscsOfColour(SQ_BLACK);
    const int white = DiscsOfColour(SQ_WHITE);
    if (black > white) return 64 - 2 * white;
    if (white > black) return 2 * black - 64;
    return 0;
}

// Solves the board for side (which has a move) and stores the result in record: exactly, or for
// win/loss/draw only. A solve that does not finish stores nothing.
void SolveIntoRecord(int record, int side, SolveGoal goal) {
    ComputePositionHash(side, pos.board);
    Assessment assessment;
    RunEndgameSolver(side, goal, StatusEcho::NO_ECHO, BookUse::USE_BOOK, 0, &assessment);
    const bool exact = assessment.category == CAT_EXACT;
    if (!exact && assessment.category != CAT_WLD) return;
    const int discs = side == SQ_BLACK ? midgame_state.last_search_score : -midgame_state.last_search_score;
    BookPosition& position = book.book_positions[record];
    SetBothValues(&position, SolvedBookValue(discs));
    position.flags |= exact ? SOLVED_FLAGS : BOOK_FLAG_WLD;
}

// What a record answers without being evaluated: its stored values, a solved draw turned into the
// avoiding side's view unless it is a learned draw that is kept.
BookValues StoredValues(const BookPosition& position) {
    if (!IsSolved(position) || position.black_value != 0 || position.white_value != 0)
        return {position.black_value, position.white_value};
    if (book_play.keep_learned_draws && (position.flags & BOOK_FLAG_LEARNED)) return {0, 0};
    switch (book_play.draw_avoidance) {
    case DRAW_WHITE_AVOIDS:
        return {DRAW_AVOIDED, DRAW_AVOIDED};
    case DRAW_BLACK_AVOIDS:
        return {-DRAW_AVOIDED, -DRAW_AVOIDED};
    case DRAW_BOTH_AVOID:
        return {-DRAW_AVOIDED, DRAW_AVOIDED};
    default:
        return {0, 0};
    }
}

bool HasValue(const BookValues& values) {
    return values.black != BOOK_NO_VALUE && values.white != BOOK_NO_VALUE;
}

// Fatal unless every signed move is legal for its side and made by the side to move.
void CheckGameMoves(int count, const int* moves) {
    if (count < 0 || count > 60) FatalError("%s: %d\n", "Invalid number of moves", count);
    const int good = SignGameMoves(moves, count, SignCheck::SIGNS_CHECKED, nullptr);
    if (good < count) FatalError("%s: %d\n", "Invalid move generated", std::abs(moves[good]));
}

void PlaySigned(int move) {
    ApplyMove(move > 0 ? SQ_BLACK : SQ_WHITE, std::abs(move), HashUpdate::HASH_UPDATED);
}

void RetractSigned(int move) {
    RetractMove(move > 0 ? SQ_BLACK : SQ_WHITE, std::abs(move));
}

// Minimax of record after its leaving move was searched.
void EvaluateAndMinimax(int record, int side) {
    EvaluateAltMove(record, side);
    book.book_positions[record].flags |= BOOK_FLAG_MARK;
    MinimaxBookNode(record);
}

// The walk of EvaluateAltMoves: every flagged position below record, depth first, until the batch is
// used up.
void AltMoveWalk(int record, bool missing_only) {
    if (book_run.alt_evaluated >= book_run.alt_batch_limit) return;
    BookPosition& position = book.book_positions[record];
    if (!(position.flags & BOOK_FLAG_MARK)) return;
    const int side = BookSideToMove(position);
    if (!IsSolved(position) && InShard(record) &&
        (!missing_only || (position.alt_value == BOOK_NO_VALUE && position.alt_move != ALT_MOVE_NOT_FOUND))) {
        const int before = book_run.alt_evaluated;
        EvaluateAltMove(record, side);
        if (book_run.alt_evaluated != before)
            ReportBookProgress("evaluate", book_run.alt_evaluated, book_run.alt_batch_limit);
    }
    ForEachBookChild(side, [missing_only](int, int child) {
        if (child >= 0) AltMoveWalk(child, missing_only);
    });
    ClearFlags(&book.book_positions[record], BOOK_FLAG_MARK);
}

bool NeedsAltSearch(int record, bool missing_only) {
    const BookPosition& position = book.book_positions[record];
    if (IsSolved(position) || !InShard(record)) return false;
    if (missing_only) return position.alt_value == BOOK_NO_VALUE && position.alt_move != ALT_MOVE_NOT_FOUND;
    if (position.alt_value == BOOK_NO_VALUE) return true;
    const int alt = std::abs(position.alt_value), value = std::abs(position.black_value);
    return (position.flags >> BOOK_DEPTH_SHIFT) < book_play.alt_search_depth &&
           alt >= book_play.alt_window_low && alt <= book_play.alt_window_high &&
           value >= book_play.value_window_low && value <= book_play.value_window_high;
}

// Which positions an alternative-move walk values: every one due for a value (NeedsAltSearch), or only
// those whose alternative move has none yet.
enum class AltWalkScope { DUE_ALT_VALUES, MISSING_ALT_VALUES };

void RunAltMoveWalk(AltWalkScope scope) {
    const bool missing_only = scope == AltWalkScope::MISSING_ALT_VALUES;
    PrepareBookWalk();
    book_run.alt_evaluated = 0;
    book_run.alt_none_found = 0;
    MarkAllBookPositions();
    int candidates = 0;
    for (int i = 0; i < book.book_position_count; ++i) candidates += NeedsAltSearch(i, missing_only);
    book_run.alt_candidates = candidates;
    book_run.alt_batch_limit = std::min(candidates, book_play.book_batch);
    const int start = BookStartRecord();
    if (candidates > 0 && start >= 0) AltMoveWalk(start, missing_only);
    ClearAllBookMarks();
}

int DiscsToStored(double discs) {
    const double scaled = std::ceil(discs * SCORE_UNIT);
    if (scaled > 1e9) return 1000000000;
    if (scaled < -1e9) return -1000000000;
    return static_cast<int>(scaled);
}

} // namespace

int SolvedBookValue(int discs) {
    discs = std::max(-64, std::min(64, discs));
    if (discs > 0) return BOOK_WIN_BASE + discs;
    if (discs < 0) return -BOOK_WIN_BASE + discs;
    return 0;
}

int UnsolvedBookValue(int value) {
    if (value == DRAW_AVOIDED || value == -DRAW_AVOIDED) return value;
    // A solved margin seen through an unproven choice reads as a decided game, not as a solved one.
    if (value >= BOOK_WIN_BASE) value = WIN_BASE + std::min(value - BOOK_WIN_BASE, 64);
    if (value <= -BOOK_WIN_BASE) value = -WIN_BASE - std::min(-BOOK_WIN_BASE - value, 64);
    value = std::max(-WIPEOUT_SCORE, std::min(WIPEOUT_SCORE, value));
    return value == BOOK_NO_VALUE ? BOOK_NO_VALUE - 1 : value;
}

void SetUpBookEngine(const char* data_folder, int hash_bits) {
    SetUpEngineIn(data_folder != nullptr ? data_folder : "", RandomSeed::SEED_ONE, hash_bits);
    DrawHashCodes(DraftClearing::CLEAR_DRAFTS);
    ResetBookSlack();
    SetBookTolerance(0);
    SetDeviationBonus(16, 32, 0.0);
    SetDrawAvoidance(DRAW_NEUTRAL);
    SetKeepLearnedDraws(Switch::SWITCH_ON);
    SetBookShard(0, 1);
}

void SetAltSearchDepth(int depth) {
    book_play.alt_search_depth = std::max(1, std::min(MAX_BOOK_DEPTH, depth));
}

void SetAltValueWindow(double low, double high) {
    book_play.alt_window_low = DiscsToStored(low);
    book_play.alt_window_high = DiscsToStored(high);
}

void SetBookValueWindow(double low, double high) {
    book_play.value_window_low = DiscsToStored(low);
    book_play.value_window_high = DiscsToStored(high);
}

void SetBookBatch(int n) {
    book_play.book_batch = std::max(0, n);
}

void SetBookShard(int index, int count) {
    assert(count >= 1 && index >= 0 && index < count);
    shard_index = index;
    shard_count = count;
}

void SetFinalSolveEmpties(int empties) {
    final_solve_empties = std::max(0, std::min(60, empties));
}

int SearchAltMove(int depth, Selection selective, int side, int* moves, int count, int* value) {
    assert(count > 0 && depth >= 1);
    const int opponent = OpponentOf(side);
    ClearDrafts();
    ComputePositionHash(side, pos.board);
    int score = 0;
    for (int d = depth % 2 == 0 ? 2 : 1; d <= depth; d += 2) {
        int best = -SCORE_SENTINEL, best_index = 0;
        for (int i = 0; i < count; ++i) {
            ApplyMove(side, moves[i], HashUpdate::HASH_UPDATED);
            int s;
            if (i == 0) {
                s = -MidgameNodeSearch(1, d, opponent, -SCORE_SENTINEL, SCORE_SENTINEL, TableUse::USE_TABLE,
                                       selective, PassRule::PASS_ALLOWED);
            } else {
                s = -MidgameNodeSearch(1, d, opponent, -best - 1, -best, TableUse::USE_TABLE, selective,
                                       PassRule::PASS_ALLOWED);
                if (s > best)
                    s = -MidgameNodeSearch(1, d, opponent, -SCORE_SENTINEL, SCORE_SENTINEL,
                                           TableUse::USE_TABLE, selective, PassRule::PASS_ALLOWED);
            }
            RetractMove(side, moves[i]);
            if (s > best) best = s, best_index = i;
        }
        // The best move goes to the front; the others keep their order.
        std::rotate(moves, moves + best_index, moves + best_index + 1);
        score = best;
    }
    ApplyMove(side, moves[0], HashUpdate::HASH_UPDATED);
    const int deeper = -MidgameNodeSearch(1, depth + 1, opponent, -SCORE_SENTINEL, SCORE_SENTINEL,
                                          TableUse::USE_TABLE, selective, PassRule::PASS_ALLOWED);
    RetractMove(side, moves[0]);
    *value = (score + deeper) / 2;
    return moves[0];
}

void EvaluateAltMove(int record, int side) {
    BookPosition& position = book.book_positions[record];
    // Searched deep enough already, or its values outside the windows: nothing to do.
    if (BookDepth(record) >= book_play.alt_search_depth && position.alt_value != BOOK_NO_VALUE) return;
    if (position.alt_value != BOOK_NO_VALUE) {
        const int alt = std::abs(position.alt_value), value = std::abs(position.black_value);
        if (alt < book_play.alt_window_low || alt > book_play.alt_window_high ||
            value < book_play.value_window_low || value > book_play.value_window_high)
            return;
    }
    // The stages far behind given back; the disc counts of the position.
    if (pos.placed_count > 8) ReleaseStagesBelow(pos.placed_count - 8);
    ClearTimeAbort();
    pos.black_discs[pos.placed_count] = DiscsOfColour(SQ_BLACK);
    pos.white_discs[pos.placed_count] = DiscsOfColour(SQ_WHITE);
    // The legal moves whose positions are not in the book, and the best of them searched.
    int moves[64];
    int count = 0;
    ForEachBookChild(side, [&](int move, int child) {
        if (child < 0) moves[count++] = move;
    });
    if (count == 0) {
        position.alt_move = ALT_MOVE_NOT_FOUND;
        position.alt_value = BOOK_NO_VALUE;
        ++book_run.alt_none_found;
    } else {
        int value;
        const int best =
            SearchAltMove(book_play.alt_search_depth,
                          book_play.alt_search_depth > 8 ? Selection::SELECTIVE : Selection::FULL_WIDTH, side,
                          moves, count, &value);
        // A search stopped from outside (the engine's stop request) gives no value to store.
        if (polling.search_aborted) return;
        position.alt_value = static_cast<int16_t>(UnsolvedBookValue(side == SQ_BLACK ? value : -value));
        position.alt_move = static_cast<int16_t>(book.symmetry_maps[SymmetryHere()][best]);
        ++book_run.alt_evaluated;
    }
    // The depth of the search recorded.
    ClearBookDepth(record);
    SetBookDepth(record, book_play.alt_search_depth);
}

BookValues MinimaxBookNode(int record) {
    BookPosition& position = book.book_positions[record];
    // Only flagged positions are evaluated (each once a run); the rest answer with what they hold.
    if (!(position.flags & BOOK_FLAG_MARK)) return StoredValues(position);
    ClearFlags(&position, BOOK_FLAG_MARK);
    if ((++minimax_visits & 4095) == 0)
        ReportBookProgress("minimax", minimax_visits, book.book_position_count);
    // A win/loss/draw draw is exact; an exact result is a win/loss/draw result too.
    if ((position.flags & BOOK_FLAG_WLD) && position.black_value == 0 && position.white_value == 0)
        position.flags |= BOOK_FLAG_EXACT;
    if (position.flags & BOOK_FLAG_EXACT) position.flags |= BOOK_FLAG_WLD;
    const int side = BookSideToMove(position);
    const bool black = side == SQ_BLACK;
    // The leaving move and its value, when it was searched.
    const bool has_alt = position.alt_value != BOOK_NO_VALUE;
    int leaving = -1;
    bool have_best = has_alt;
    int best_black = 0, best_white = 0, min_black = 0, min_white = 0, max_black = 0, max_white = 0;
    if (has_alt) {
        const int alt = AddDeviationBonus(position.alt_value, side);
        best_black = best_white = min_black = min_white = max_black = max_white = alt;
        leaving = LeavingMoveHere(position);
    }
    // The book children, and the moves that leave the book.
    bool leaving_met = false;
    int children = 0, uncovered = 0;
    ForEachBookChild(side, [&](int move, int child) {
        if (child >= 0) {
            const BookValues values = MinimaxBookNode(child);
            if (HasValue(values)) {
                if (!have_best) {
                    best_black = min_black = max_black = values.black;
                    best_white = min_white = max_white = values.white;
                    have_best = true;
                } else {
                    best_black =
                        black ? std::max(best_black, values.black) : std::min(best_black, values.black);
                    best_white =
                        black ? std::max(best_white, values.white) : std::min(best_white, values.white);
                    min_black = std::min(min_black, values.black);
                    min_white = std::min(min_white, values.white);
                    max_black = std::max(max_black, values.black);
                    max_white = std::max(max_white, values.white);
                }
                ++children;
            } else {
                ++uncovered;
            }
        } else {
            ++uncovered;
            if (move == leaving) leaving_met = true;
        }
    });
    // A leaving move that now leads into the book is searched again some time.
    if (has_alt && !leaving_met) {
        position.alt_value = BOOK_NO_VALUE;
        position.alt_move = ALT_MOVE_NONE;
    }
    // Solved from the children: a win by one winning child, a loss only when every legal move leads to
    // a solved loss in the book.
    if (!IsSolved(position) && children > 0) {
        int solved = BOOK_NO_VALUE;
        if (black) {
            if (max_black >= BOOK_WIN_BASE && max_white >= BOOK_WIN_BASE)
                solved = std::min(max_black, max_white);
            else if (uncovered == 0 && max_black <= -BOOK_WIN_BASE && max_white <= -BOOK_WIN_BASE)
                solved = std::max(max_black, max_white);
        } else {
            if (min_black <= -BOOK_WIN_BASE && min_white <= -BOOK_WIN_BASE)
                solved = std::max(min_black, min_white);
            else if (uncovered == 0 && min_black >= BOOK_WIN_BASE && min_white >= BOOK_WIN_BASE)
                solved = std::min(min_black, min_white);
        }
        if (solved != BOOK_NO_VALUE) {
            SetBothValues(&position, solved);
            position.flags |= BOOK_FLAG_WLD;
        }
    }
    // The stored values of a solved position, else the best values of the children.
    if (IsSolved(position)) return StoredValues(position);
    if (have_best) {
        position.black_value = static_cast<int16_t>(UnsolvedBookValue(best_black));
        position.white_value = static_cast<int16_t>(UnsolvedBookValue(best_white));
    } else {
        SetBothValues(&position, BOOK_NO_VALUE);
    }
    // (The walk's flag was cleared on entry.)
    return {position.black_value, position.white_value};
}

void AddGameToBook(int count, const int* moves, int cutoff, int exact_empties, int wld_empties,
                   GameValuing update, LearnedMark learned) {
    BookGameAddedHook(BookHookStage::BEFORE_GAME_ADDED);
    // No progress text; the start position; the game's moves checked.
    const int saved_progress = texts.print_progress;
    texts.print_progress = 0;
    PrepareBookWalk();
    CheckGameMoves(count, moves);
    // The positions up to the cutoff; e is the first one that is new to the book.
    cutoff = std::max(0, std::min(60, cutoff));
    const int n = std::min(count, 60 - cutoff);
    int records[61];
    int first_new = n + 2;
    int side_to_move = SQ_BLACK;
    for (int i = 0; i <= n; ++i) {
        int symmetry;
        records[i] = LookUpBookPosition(&symmetry);
        if (records[i] < 0) {
            int code1, code2;
            BookPositionCode(&code1, &code2, &symmetry);
            const int flags =
                SideFlag(side_to_move) | (learned == LearnedMark::LEARNED ? BOOK_FLAG_LEARNED : 0);
            records[i] = AddBookPosition(code1, code2, flags);
            if (first_new > n) first_new = i;
        }
        if (i < n) {
            PlaySigned(moves[i]);
            side_to_move = SideToMoveAfter(moves[i] > 0 ? SQ_BLACK : SQ_WHITE);
        }
    }
    // The last position: the final result of a finished game, else an exact solve when it has no more
    // empties than the cutoff (the size the caller asks to solve) and the solve limit. A game that
    // stopped early is not valued as if it had ended.
    const int last = records[n];
    bool last_valued = true;
    if (side_to_move < 0) {
        SetBothValues(&book.book_positions[last], SolvedBookValue(FinalDifference()));
        book.book_positions[last].flags |= SOLVED_FLAGS;
    } else if (!(book.book_positions[last].flags & BOOK_FLAG_EXACT)) {
        if (60 - pos.placed_count <= std::min(cutoff, final_solve_empties))
            SolveIntoRecord(last, side_to_move, SolveGoal::EXACT_SCORE);
        last_valued = IsSolved(book.book_positions[last]);
    }
    if (update == GameValuing::VALUE_BACK && !last_valued && 60 - pos.placed_count > wld_empties)
        EvaluateAndMinimax(last, side_to_move);
    for (int i = n - 1; i >= 0; --i) RetractSigned(moves[i]);

    // Back along the game.
    if (update == GameValuing::VALUE_BACK) {
        PrepareBookWalk();
        for (int i = 0; i < n; ++i) PlaySigned(moves[i]);
        for (int i = n - 1; i >= 0; --i) {
            RetractSigned(moves[i]);
            const int record = records[i];
            BookPosition& position = book.book_positions[record];
            if (learned == LearnedMark::NOT_LEARNED) ClearFlags(&position, BOOK_FLAG_LEARNED);
            const int side = moves[i] > 0 ? SQ_BLACK : SQ_WHITE;
            const int placed = pos.placed_count;
            if (placed >= 60 - exact_empties) {
                if (!(position.flags & BOOK_FLAG_EXACT))
                    SolveIntoRecord(record, side, SolveGoal::EXACT_SCORE);
            } else if (placed < 60 - wld_empties) {
                if (i >= first_new - 1 || std::abs(moves[i]) == LeavingMoveHere(position))
                    ClearBookDepth(record);
                EvaluateAltMove(record, side);
            } else if (!(position.flags & BOOK_FLAG_WLD)) {
                SolveIntoRecord(record, side, SolveGoal::WLD_ONLY);
            }
            book.book_positions[record].flags |= BOOK_FLAG_MARK;
            MinimaxBookNode(record);
            const BookPosition& after = book.book_positions[record];
            if (!(after.flags & BOOK_FLAG_WLD) && after.alt_move == ALT_MOVE_NONE &&
                after.alt_value == BOOK_NO_VALUE)
                EvaluateAndMinimax(record, side);
        }
    }
    texts.print_progress = saved_progress;
    BookGameAddedHook(BookHookStage::AFTER_GAME_ADDED);
}

void MinimaxBook() {
    PrepareBookWalk();
    MarkAllBookPositions();
    minimax_visits = 0;
    const int start = BookStartRecord();
    if (start >= 0) MinimaxBookNode(start);
    ReportBookProgress("minimax", minimax_visits, minimax_visits);
    ClearAllBookMarks();
}

void EvaluateAltMoves() {
    RunAltMoveWalk(AltWalkScope::DUE_ALT_VALUES);
}

int EvaluateMissingAltMoves() {
    RunAltMoveWalk(AltWalkScope::MISSING_ALT_VALUES);
    return book_run.alt_evaluated;
}

int FollowBookLine(int side, int* line, int* length) {
    PrepareBookWalk();
    if (length != nullptr) *length = 0;
    int record = BookStartRecord();
    if (record < 0) return -1;
    const int16_t BookPosition::*field =
        side == SQ_BLACK ? &BookPosition::black_value : &BookPosition::white_value;
    const int v = book.book_positions[record].*field;
    if (IsSolved(book.book_positions[record])) return record;
    for (;;) {
        const int to_move = BookSideToMove(book.book_positions[record]);
        int moves[64];
        const int count = CollectLegalMoves(to_move, moves);
        int next = -1;
        for (int i = 0; i < count && next < 0; ++i) {
            ApplyMove(to_move, moves[i], HashUpdate::HASH_UPDATED);
            int symmetry;
            const int child = LookUpBookPosition(&symmetry);
            if (child >= 0 && book.book_positions[child].*field == v) {
                next = child;
                if (line != nullptr && length != nullptr) line[(*length)++] = moves[i];
            } else {
                RetractMove(to_move, moves[i]);
            }
        }
        if (next < 0) return -1;
        record = next;
        if (IsSolved(book.book_positions[record])) return record;
    }
}
