// Search bookkeeping: move-order lists, ordering scores, the principal variation and assessments.
// The move-order lists are plain arrays that the searches permute in place; the PV operations play moves
// on the global board and always take them back, so the board, placed_count, the hash and the undo stack
// are as they were when each operation returns.
#include "othello/engine/search/search.h"

#include <algorithm>
#include <cassert>

#include "common/reconstruct.h"

#include "othello/engine/core/board.h"
#include "othello/engine/core/counters.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/score.h"

const int SQUARE_ORDER[60] = {
    11, 18, 81, 88,                 // corners
    13, 16, 31, 38, 61, 68, 83, 86, // two away from a corner on the edge
    33, 36, 63, 66,                 // c3, f3, c6, f6
    14, 15, 41, 48, 51, 58, 84, 85, // edge centres
    34, 35, 43, 46, 53, 56, 64, 65, // ring about the centre
    24, 25, 42, 47, 52, 57, 74, 75, //
    23, 26, 32, 37, 62, 67, 73, 76, //
    12, 17, 21, 28, 71, 78, 82, 87, // next to a corner on the edge
    22, 27, 72, 77,                 // X-squares
};

SearchSupport search_state;

namespace {

constexpr int MAX_PLY = 60;
constexpr int ORDER_SIZE = 60;
constexpr int COMPACT_FROM = 24;

[[maybe_unused]] bool IsSquare(int square) {
    return square >= 0 && square < 100;
}

// Row 0 of the PV as a count that can index it.
int Row0Length() {
    int length = search_state.pv_length[0];
    if (length < 0) return 0;
    return length > PV_SIZE ? PV_SIZE : length;
}

// Takes back moves made by the PV walks, newest first.
void RetractLine(const int* moves, const int* movers, int count) {
    for (int i = count - 1; i >= 0; i--) RetractMove(movers[i], moves[i]);
}

} // namespace

void ResetMoveOrder() {
    for (int ply = 0; ply <= MAX_PLY; ply++) {
        for (int i = 0; i < ORDER_SIZE; i++) pos.move_order[ply][i] = SQUARE_ORDER[i];
        search_state.order_prepared[ply] = 0;
    }
}

void InitMoveOrder() {
    // assessment_negate back to 0 with the rest of what the searches share, then the order itself.
    Reconstruct(search_state);
    ResetMoveOrder();
}

void PrepareMoveOrder(int ply) {
    // 1. Only plies a position can reach, and only once per reset.
    if (ply < 0 || ply > MAX_PLY || search_state.order_prepared[ply]) return;
    search_state.order_prepared[ply] = 1;
    // 2. The start ply has nothing to learn from.
    if (ply == 0) return;
    // 3. Inherit the order of the nearest prepared ply with the same side to move.
    for (int earlier = ply - 2; earlier >= 0; earlier -= 2) {
        if (!search_state.order_prepared[earlier]) continue;
        for (int i = 0; i < ORDER_SIZE; i++) pos.move_order[ply][i] = pos.move_order[earlier][i];
        return;
    }
}

void PromoteMove(int position) {
    if (position <= 0 || position >= ORDER_SIZE) return;
    int* list = pos.move_order[pos.placed_count];
    int square = list[position];
    list[position] = list[position - 1];
    list[position - 1] = square;
}

void CompactMoveOrder(int ply) {
    if (ply < 0 || ply > MAX_PLY) return;
    int* list = pos.move_order[ply];
    int empty[ORDER_SIZE];
    int occupied[ORDER_SIZE];
    int empty_count = 0;
    int occupied_count = 0;
    for (int i = COMPACT_FROM; i < ORDER_SIZE; i++) {
        if (pos.board[list[i]] == SQ_EMPTY)
            empty[empty_count++] = list[i];
        else
            occupied[occupied_count++] = list[i];
    }
    int at = COMPACT_FROM;
    for (int i = 0; i < empty_count; i++) list[at++] = empty[i];
    for (int i = 0; i < occupied_count; i++) list[at++] = occupied[i];
    assert(at == ORDER_SIZE);
}

void SortMovesByScore(int count) {
    if (count > 64) count = 64;
    int* moves = pos.ply_moves[pos.placed_count];
    const int* scores = search_state.move_scores[pos.placed_count];
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (int i = 1; i < count; i++) {
            assert(IsSquare(moves[i - 1]) && IsSquare(moves[i]));
            if (scores[moves[i]] > scores[moves[i - 1]]) {
                int move = moves[i];
                moves[i] = moves[i - 1];
                moves[i - 1] = move;
                exchanged = true;
            }
        }
    }
}

int SelectBestMove(int index, int count) {
    if (count > 64) count = 64;
    assert(index >= 0 && index < count);
    if (index < 0 || index >= count) return PASS_MOVE;
    int* moves = pos.ply_moves[pos.placed_count];
    const int* scores = search_state.move_scores[pos.placed_count];
    int best = index;
    for (int i = index + 1; i < count; i++) {
        assert(IsSquare(moves[i]));
        if (scores[moves[i]] > scores[moves[best]]) best = i;
    }
    int move = moves[best];
    moves[best] = moves[index];
    moves[index] = move;
    return move;
}

int MoveToFront(int move, int count) {
    if (count > 64) count = 64;
    int* moves = pos.ply_moves[pos.placed_count];
    int* found = std::find(moves, moves + (count > 0 ? count : 0), move);
    if (found == moves + (count > 0 ? count : 0)) return 0;
    std::rotate(moves, found, found + 1);
    return 1;
}

void GetPv(int* moves, int* count) {
    int length = Row0Length();
    for (int i = 0; i < length; i++) moves[i] = search_state.pv[0][i];
    *count = length;
}

void SetPv(const int* moves, int count) {
    if (count < 0) count = 0;
    if (count > PV_SIZE) count = PV_SIZE;
    for (int i = 0; i < count; i++) search_state.pv[0][i] = moves[i];
    search_state.pv_length[0] = count;
}

void ClearPv() {
    search_state.pv_length[0] = 0;
}

void AdoptChildLine(int ply, int move) {
    assert(ply >= 0 && ply + 1 < PV_SIZE);
    int length = search_state.pv_length[ply + 1];
    if (length < ply + 1) length = ply + 1;
    if (length > PV_SIZE) length = PV_SIZE;
    search_state.pv[ply][ply] = move;
    search_state.pv_length[ply] = length;
    for (int k = ply + 1; k < length; k++) search_state.pv[ply][k] = search_state.pv[ply + 1][k];
}

void FillPvToEnd(int side) {
    int movers[PV_SIZE];
    int played[PV_SIZE];
    int played_count = 0;
    const int length = Row0Length();
    // 1. Start an empty line.
    search_state.completed_pv_length = 0;
    // 2. Play the stored line, making passes explicit. A move that neither side can play any more (the
    //    table line can be stale after a take-back or a change of level) ends the line there.
    for (int i = 0; i < length; i++) {
        int move = search_state.pv[0][i];
        if (!ValidateMove(move, side)) {
            side = OpponentOf(side);
            if (!ValidateMove(move, side)) break;
            search_state.completed_pv[search_state.completed_pv_length++] = PASS_MOVE;
        }
        ApplyMove(side, move, HASH_UPDATED);
        search_state.completed_pv[search_state.completed_pv_length++] = move;
        played[played_count] = move;
        movers[played_count++] = side;
        side = OpponentOf(side);
    }
    // 3. Take everything back.
    RetractLine(played, movers, played_count);
}

void ExtendPvFromTable(int side, int reverse, int flag_mask, int max_selectivity) {
    const uint32_t entry_hash_hi = pos.hash_hi;
    const uint32_t entry_hash_lo = pos.hash_lo;
    int line[PV_SIZE];
    int movers[PV_SIZE];
    int length = 0;
    int passes = 0;
    // 1. Hash of the root position.
    ComputePositionHash(side, pos.board);
    // 2. The first PV move, then the table's best moves, until both sides pass in a row.
    while (passes < 2 && length < PV_SIZE) {
        int candidate = 0;
        if (length == 0 && search_state.pv_length[0] > 0) {
            candidate = search_state.pv[0][0];
        } else {
            TableEntry entry = ProbeTransposition(reverse);
            if (entry.draft != 0 && (entry.flags & flag_mask) != 0 && entry.selectivity <= max_selectivity)
                candidate = entry.moves[0];
        }
        if (candidate != 0 && ValidateMove(candidate, side) && ApplyMove(side, candidate, HASH_UPDATED) > 0) {
            line[length] = candidate;
            movers[length++] = side;
            passes = 0;
        } else {
            pos.hash_hi ^= hashing.side_toggle_hi;
            pos.hash_lo ^= hashing.side_toggle_lo;
            passes++;
        }
        side = OpponentOf(side);
    }
    // 3. Take the line back; leading passes toggled the hash, so restore the caller's words too.
    RetractLine(line, movers, length);
    pos.hash_hi = entry_hash_hi;
    pos.hash_lo = entry_hash_lo;
    // 4. The new line becomes row 0.
    SetPv(line, length);
}

int TerminalScore(int side) {
    const int black = pos.black_discs[pos.placed_count];
    const int white = pos.white_discs[pos.placed_count];
    return side == SQ_BLACK ? TerminalScoreOf(black, white) : TerminalScoreOf(white, black);
}

int TerminalScoreOf(int own, int opp) {
    counters.eval_count.units++;
    // Empty squares go to the winner.
    int margin = 0;
    if (opp < own)
        margin = 64 - 2 * opp;
    else if (own < opp)
        margin = 2 * own - 64;
    if (margin > 0) return margin + WIN_BASE;
    if (margin < 0) return margin - WIN_BASE;
    return 0;
}

Assessment* MakeAssessment(Assessment* out, int category, int outcome, int score, double certainty,
                           int depth_reached, int book_based) {
    out->category = category;
    out->outcome = outcome;
    out->score = score;
    out->certainty = certainty;
    out->depth_reached = depth_reached;
    out->book_based = book_based;
    return out;
}

void SetCurrentAssessment(const Assessment* assessment) {
    search_state.current_assessment = *assessment;
    if (!search_state.assessment_negate) return;
    search_state.current_assessment.score = -search_state.current_assessment.score;
    if (search_state.current_assessment.outcome == OUTCOME_WIN)
        search_state.current_assessment.outcome = OUTCOME_LOSS;
    else if (search_state.current_assessment.outcome == OUTCOME_LOSS)
        search_state.current_assessment.outcome = OUTCOME_WIN;
}

void GetCurrentAssessment(Assessment* out) {
    *out = search_state.current_assessment;
}

void SetAssessmentNegate(int flag) {
    search_state.assessment_negate = flag;
}

double AssessmentValue(int category, int outcome, int score, double certainty) {
    switch (category) {
    case CAT_MIDGAME:
    case CAT_EXACT:
        return score / 128.0;
    case CAT_WLD:
        if (outcome == OUTCOME_WIN) return score <= 256 ? 1.99 : score / 128.0 - 0.01;
        if (outcome == OUTCOME_LOSS) return score >= -256 ? -1.99 : score / 128.0 + 0.01;
        return 0.0;
    case CAT_SELECTIVE:
        if (outcome == OUTCOME_WIN) return 1.0 + certainty;
        if (outcome == OUTCOME_DRAW) return certainty - 1.0;
        if (outcome == OUTCOME_LOSS) return -1.0 - certainty;
        return 0.0;
    default:
        return 0.0;
    }
}

void SetHintMove(int move) {
    search_state.hint_move = move;
}
void ClearHintMove() {
    search_state.hint_move = 0;
}
int GetHintMove() {
    return search_state.hint_move;
}
