// The book at play. Every question is answered by making each legal move on the global board, coding the
// child position and looking it up, then taking the move back, so the board, placed_count, the hash and
// the undo stack are always left as they were found. Stored squares are in the normalised orientation
// and come back onto the actual board through the inverse map of the position's symmetry.
#include "othello/engine/book/book_play.h"

#include <cassert>
#include <cstring>

#include "othello/engine/book/book_file.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/random.h"
#include "othello/engine/core/score.h"
#include "othello/engine/core/scratch_board.h"
#include "othello/engine/search/search.h"
#include "othello/engine/search/text.h"

BookPlayState book_play;

namespace {

// The leaving move of a record on the actual board, or -1, and its value after the deviation bonus.
int LeavingMove(const BookPosition& position, int symmetry, int side, int* value) {
    if (position.alt_move <= 0) return -1;
    assert(IsValidAltMove(position.alt_move));
    *value = AddDeviationBonus(position.alt_value, side);
    return book.inverse_maps[symmetry][position.alt_move];
}

// The book record of the position after side plays move (-1 when it is not in the book).
int ChildPosition(int side, int move) {
    ApplyMove(side, move, HashUpdate::HASH_UPDATED);
    int symmetry;
    const int child = LookUpBookPosition(&symmetry);
    RetractMove(side, move);
    return child;
}

bool SideAvoidsDraws(int side) {
    if (side == SQ_WHITE)
        return book_play.draw_avoidance == DRAW_WHITE_AVOIDS || book_play.draw_avoidance == DRAW_BOTH_AVOID;
    return book_play.draw_avoidance == DRAW_BLACK_AVOIDS || book_play.draw_avoidance == DRAW_BOTH_AVOID;
}

// The legal moves of side at the current ply, copied out of the per-ply list.
int CopyLegalMoves(int side, int* moves) {
    ListLegalMoves(side);
    const int count = pos.ply_move_count[pos.placed_count];
    for (int i = 0; i < count; ++i) moves[i] = pos.ply_moves[pos.placed_count][i];
    return count;
}

// Extends the chosen move with the line the book expects: at each position still in the book the side
// to move plays its best known move. The line becomes the principal variation.
void RecordBookLine(int side, int first_move) {
    int line[64];
    int movers[64];
    int length = 0;
    if (ApplyMove(side, first_move, HashUpdate::HASH_UPDATED) == 0) {
        // A move that is no longer legal here is only reported, never played.
        SetPv(&first_move, 1);
        return;
    }
    line[length] = first_move;
    movers[length++] = side;
    while (pos.placed_count < 60) {
        int symmetry;
        const int number = LookUpBookPosition(&symmetry);
        if (number < 0) break;
        const BookPosition position = book.book_positions[number];
        const int to_move = BookSideToMove(position);
        const int sign = to_move == SQ_BLACK ? 1 : -1;
        int leave_value = 0;
        const int leave_move = LeavingMove(position, symmetry, to_move, &leave_value);
        int moves[64];
        const int count = CopyLegalMoves(to_move, moves);
        int best_move = -1;
        int best_worth = 0;
        for (int i = 0; i < count; ++i) {
            const int child = ChildPosition(to_move, moves[i]);
            int worth;
            if (child >= 0)
                worth = side == SQ_BLACK ? book.book_positions[child].black_value
                                         : book.book_positions[child].white_value;
            else if (moves[i] == leave_move)
                worth = leave_value;
            else
                continue;
            worth *= sign;
            if (best_move == -1 || worth > best_worth) {
                best_move = moves[i];
                best_worth = worth;
            }
        }
        if (best_move == -1) break;
        ApplyMove(to_move, best_move, HashUpdate::HASH_UPDATED);
        line[length] = best_move;
        movers[length++] = to_move;
    }
    SetPv(line, length);
    while (length > 0) {
        --length;
        RetractMove(movers[length], line[length]);
    }
}

void PrintBookChoice(int score, int flags, int move) {
    StatusPrintf("-->   Book     ");
    if (flags & BOOK_FLAG_EXACT)
        StatusPrintf("%+3d (exact)   ", score / 128);
    else if (flags & BOOK_FLAG_WLD)
        StatusPrintf("%+3d (WLD)     ", score / 128);
    else
        StatusPrintf("%+6.2f        ", score / 128.0);
    char text[3];
    if (search_state.hint_move != 0) {
        SquareText(search_state.hint_move, text);
        StatusPrintf("{%s} ", text);
    }
    SquareText(move, text);
    StatusPrintf("%s", text);
}

// Plays the first moves of a scripted line on a scratch board from the start position, alternately from
// Black, flipping what each move closes, without legality checks.
void ReplayScriptedLine(const int* moves, int count, int* scratch) {
    SetStartCells(scratch);
    int colour = SQ_BLACK;
    for (int i = 0; i < count; ++i) {
        FlipClosedRuns(scratch, moves[i], colour, OpponentOf(colour));
        scratch[moves[i]] = colour;
        colour = OpponentOf(colour);
    }
}

// The square of move i of a scripted line (letter in either case, then digit), or -1.
int ScriptedMove(const char* line, int i) {
    const char letter = line[2 * i];
    const char digit = line[2 * i + 1];
    int column;
    if (letter >= 'a' && letter <= 'h')
        column = letter - 'a' + 1;
    else if (letter >= 'A' && letter <= 'H')
        column = letter - 'A' + 1;
    else
        return -1;
    if (digit < '1' || digit > '8') return -1;
    return SquareOf(digit - '0', column);
}

} // namespace

void InitOpeningBook() {
    BuildSymmetryMaps();
    DrawBookCodes();
    DrawHashCodes(DraftClearing::CLEAR_DRAFTS);
    ClearBookPositions();
    ResetBookSlack();
    book_play.alt_search_depth = 2;
    book_play.book_tolerance = 0;
    book_play.deviation_low = 60;
    book_play.deviation_high = 60;
    book_play.deviation_bonus = 0.0;
    book_play.alt_window_low = 0;
    book_play.alt_window_high = 128000;
    book_play.value_window_low = 0;
    book_play.value_window_high = 128000;
    book_play.book_batch = 10000000;
}

void AttachBookFile(const char* path, BookFormat format) {
    InitOpeningBook();
    const bool binary = format == BookFormat::BINARY_BOOK;
    if (binary)
        ReadBookBinary(path);
    else
        ReadBookText(path);
    book_play.book_path = path;
    book_play.book_is_binary = binary;
}

void ListBookCandidates(int side, int mask) {
    // 1. The position itself must be in the book (and solved as the mask asks).
    book_play.book_candidate_count = 0;
    int symmetry;
    const int number = LookUpBookPosition(&symmetry);
    if (number < 0) return;
    const BookPosition position = book.book_positions[number];
    if (mask != 0 && (position.flags & mask) == 0) return;

    // 2. Its move out of the book, brought onto the actual board.
    const int sign = side == SQ_BLACK ? 1 : -1;
    int leave_value = 0;
    const int leave_move = LeavingMove(position, symmetry, side, &leave_value);

    // 3. Every legal move that enters, with its value from Black's point of view.
    int moves[64];
    const int count = CopyLegalMoves(side, moves);
    for (int i = 0; i < count; ++i) {
        const int move = moves[i];
        const int child_number = ChildPosition(side, move);
        int value;
        int flags;
        if (child_number >= 0) {
            const BookPosition& child = book.book_positions[child_number];
            if (mask != 0 && (child.flags & mask) == 0) continue;
            value = side == SQ_BLACK ? child.black_value : child.white_value;
            flags = child.flags;
            // 4. A side that avoids draws does not walk into a solved draw from an open position.
            const bool exempt = book_play.keep_learned_draws && (child.flags & BOOK_FLAG_LEARNED);
            if (value == 0 && (position.flags & BOOK_FLAG_WLD) == 0 && (child.flags & BOOK_FLAG_WLD) &&
                !exempt && SideAvoidsDraws(side))
                continue;
        } else {
            if (mask != 0 || move != leave_move) continue;
            value = leave_value;
            flags = CANDIDATE_LEAVES_BOOK;
        }
        // 5. Solved positions keep only moves that hold the result.
        if (position.flags & BOOK_FLAG_EXACT) {
            if (value != position.black_value) continue;
        } else if ((position.flags & BOOK_FLAG_WLD) && position.black_value * sign >= 0) {
            if (value * sign < position.black_value * sign) continue;
        }
        // 6. Append.
        book_play.book_candidates[book_play.book_candidate_count].move = move;
        book_play.book_candidates[book_play.book_candidate_count].score = sign * value;
        book_play.book_candidates[book_play.book_candidate_count].flags = flags;
        ++book_play.book_candidate_count;
    }

    // 7. Best first; equal scores keep the legal-move order.
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int i = 0; i + 1 < book_play.book_candidate_count; ++i) {
            if (book_play.book_candidates[i].score < book_play.book_candidates[i + 1].score) {
                const BookCandidate held = book_play.book_candidates[i];
                book_play.book_candidates[i] = book_play.book_candidates[i + 1];
                book_play.book_candidates[i + 1] = held;
                swapped = true;
            }
        }
    }
}

int BookCandidateCount() {
    return book_play.book_candidate_count;
}

void GetBookCandidate(BookCandidate* out, int i) {
    assert(i >= 0 && i < book_play.book_candidate_count);
    *out = book_play.book_candidates[i];
}

int SolvedBookScore(int value, int* outcome) {
    int score = value;
    if (value >= BOOK_WIN_BASE) {
        score = value - BOOK_WIN_BASE;
        if (score < 65) score *= SCORE_UNIT;
    } else if (value <= -BOOK_WIN_BASE) {
        score = value + BOOK_WIN_BASE;
        if (score >= -64) score *= SCORE_UNIT;
    } else if (value == BOOK_WIN_BASE - 1 || value == -(BOOK_WIN_BASE - 1)) {
        score = 0; // a draw passed up as a value to avoid
    }
    *outcome = score > 0 ? OUTCOME_WIN : score == 0 ? OUTCOME_DRAW : OUTCOME_LOSS;
    return score;
}

int PickBookMove(int side, GameUpdate update, Assessment* assessment) {
    // 1. The slack this side may still spend.
    long long tolerance = update == GameUpdate::GAME_MOVE ? static_cast<long long>(book_play.book_tolerance) -
                                                                book_play.book_slack_used[side]
                                                          : 0;
    if (tolerance < 1) tolerance = 0;
    if (book_play.book_candidate_count == 0) return -1;

    // 2. A solved win is never traded for anything else.
    const int best = book_play.book_candidates[0].score;
    if (best >= BOOK_WIN_BASE) tolerance = 0;

    // 3. Weights of the candidates within the tolerance.
    long long weights[64];
    long long total = 0;
    int n = 0;
    while (n < book_play.book_candidate_count && book_play.book_candidates[n].score >= best - tolerance) {
        weights[n] = 2 * tolerance + book_play.book_candidates[n].score - best + 1;
        total += weights[n];
        ++n;
    }

    // 4. The weighted draw: the first candidate whose running sum reaches r.
    int chosen = 0;
    if (n > 1) {
        const long long r = (NextRandom() >> 10) % total;
        long long sum = 0;
        for (int i = 0; i < n; ++i) {
            sum += weights[i];
            if (sum >= r) {
                chosen = i;
                break;
            }
        }
    }

    // 5. Charge the loss to the side's account.
    int score = book_play.book_candidates[chosen].score;
    const int flags = book_play.book_candidates[chosen].flags;
    const int move = book_play.book_candidates[chosen].move;
    if (update == GameUpdate::GAME_MOVE) book_play.book_slack_used[side] += best - score;

    // 6., 7. Solved values become engine scores; the assessment.
    int outcome = OUTCOME_OPEN;
    score = SolvedBookScore(score, &outcome);
    MakeAssessment(assessment, CAT_FIXED, OUTCOME_OPEN, score, 0.0, 0, BookBased::FROM_BOOK);
    if (flags & (BOOK_FLAG_EXACT | BOOK_FLAG_WLD)) {
        assessment->category = (flags & BOOK_FLAG_EXACT) ? CAT_EXACT : CAT_WLD;
        assessment->outcome = outcome;
    } else {
        assessment->category = CAT_MIDGAME;
    }

    // 8. Status text.
    if (texts.print_progress) PrintBookChoice(score, flags, move);

    // 9. The line the book expects after the move.
    RecordBookLine(side, move);
    return move;
}

int MatchScriptedOpening(int side, const char* line) {
    // 1. The line must reach beyond the moves already played.
    const int n = static_cast<int>(std::strlen(line) / 2);
    if (pos.placed_count >= n) return -1;

    // 2. Replay its first placed_count moves; the colour to move must be side's.
    int moves[61];
    for (int i = 0; i <= pos.placed_count; ++i) {
        moves[i] = ScriptedMove(line, i);
        if (moves[i] == -1) return -1;
    }
    int scratch[100];
    ReplayScriptedLine(moves, pos.placed_count, scratch);
    const int colour = (pos.placed_count % 2 == 0) ? SQ_BLACK : SQ_WHITE;
    if (colour != side) return -1;

    // 3. Compare the board with the line's position in each orientation, from a random one.
    const int first = NextRandom() % 8;
    for (int t = 0; t < 8; ++t) {
        const int k = (first + t) % 8;
        bool match = true;
        for (int r = 1; r <= 8 && match; ++r) {
            for (int c = 1; c <= 8; ++c) {
                const int q = SquareOf(r, c);
                if (scratch[book.symmetry_maps[k][q]] != pos.board[q]) {
                    match = false;
                    break;
                }
            }
        }
        if (match) return book.inverse_maps[k][moves[pos.placed_count]];
    }
    return -1;
}

void SeedHashFromBook(int empties, int depth) {
    if (depth > 4) return;
    int symmetry;
    const int number = LookUpBookPosition(&symmetry);
    if (number < 0) return;
    const BookPosition position = book.book_positions[number];
    const int to_move = BookSideToMove(position);

    int moves[64];
    const int count = CopyLegalMoves(to_move, moves);
    int best_move = -1;
    for (int i = 0; i < count; ++i) {
        const int move = moves[i];
        ApplyMove(to_move, move, HashUpdate::HASH_UPDATED);
        int child_symmetry;
        const int child_number = LookUpBookPosition(&child_symmetry);
        if (child_number >= 0) {
            if (pos.placed_count < 60 - empties) SeedHashFromBook(empties, depth + 1);
            const BookPosition& child = book.book_positions[child_number];
            if (position.flags & BOOK_FLAG_EXACT) {
                if ((child.flags & BOOK_FLAG_EXACT) && child.black_value == position.black_value)
                    best_move = move;
            } else if (position.flags & BOOK_FLAG_WLD) {
                const bool solved = (child.flags & (BOOK_FLAG_EXACT | BOOK_FLAG_WLD)) != 0;
                const bool holds = to_move == SQ_BLACK ? child.black_value >= position.black_value
                                                       : child.black_value <= position.black_value;
                if (solved && holds) best_move = move;
            }
        }
        RetractMove(to_move, move);
    }
    if (best_move == -1) return;

    int value = to_move == SQ_BLACK ? position.black_value : -position.black_value;
    if (value > BOOK_WIN_BASE)
        value -= BOOK_WIN_BASE;
    else if (value < -BOOK_WIN_BASE)
        value += BOOK_WIN_BASE;
    else if (value == BOOK_WIN_BASE - 1 || value == -(BOOK_WIN_BASE - 1))
        value = 0;
    int flags;
    if (position.flags & BOOK_FLAG_EXACT)
        flags = TT_EXACT;
    else
        flags = value < 0 ? TT_UPPER : TT_LOWER;
    StoreTransposition(TableSlots::ENDGAME_SLOTS, value, best_move, flags | TT_ENDGAME, 60 - pos.placed_count,
                       SELECTIVITY_EXACT);
}

void SetDeviationBonus(int low, int high, double bonus) {
    book_play.deviation_low = low;
    book_play.deviation_high = high;
    book_play.deviation_bonus = bonus;
}

void ResetBookSlack() {
    book_play.book_slack_used[SQ_BLACK] = 0;
    book_play.book_slack_used[SQ_WHITE] = 0;
}

void SetBookTolerance(int tolerance) {
    book_play.book_tolerance = tolerance;
}
void SetDrawAvoidance(int mode) {
    book_play.draw_avoidance = mode;
}
void SetKeepLearnedDraws(Switch flag) {
    book_play.keep_learned_draws = flag == Switch::SWITCH_ON;
}
