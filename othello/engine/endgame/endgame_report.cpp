// The endgame driver's texts. The status line of a result names its assessment, node count, line, time and
// speed; the root's progress line grows as the root search goes: its window, then each move and, when it
// improved the root, its value against the window (flushed when a later move takes the lead). Both go
// through the engine's bounded text lines (text.h), which only a trace file ever shows.
#include "othello/engine/endgame/endgame_report.h"

#include <cstdio>
#include <cstdlib>

#include "othello/engine/core/counters.h"
#include "othello/engine/search/text.h"
#include "othello/engine/search/time_control.h"

namespace {

constexpr int ROOT_WINDOW_TEXT_SIZE = 16;

// The window of the running root search as the progress line shows it, "[alpha,beta]:".
char root_window_text[ROOT_WINDOW_TEXT_SIZE];

} // namespace

void ReportEndgameStatus(int empties, int side, int selectivity, int pv_flags, const Assessment* assessment) {
    SetCurrentAssessment(assessment);
    ClearStatusLine();
    StatusPrintf("-->  %2d  ", empties);
    char* text = AssessmentText(*assessment, TextForm::BRIEF_TEXT);
    StatusPrintf("%-10s  ", text);
    std::free(text);
    const double nodes = BigCountValue(&counters.node_count);
    AppendNodeCountText(nodes);
    if (GetHintMove() != 0) {
        char hint[3];
        MoveText(GetHintMove(), hint);
        StatusPrintf("{%c%c} ", hint[0], hint[1]);
    }
    ExtendPvFromTable(side, TableSlots::ENDGAME_SLOTS, pv_flags, selectivity);
    AppendPvText(search_state.pv[0], empties);
    const double elapsed = ElapsedMoveTime();
    AppendTimeText(elapsed);
    if (elapsed != 0.0) StatusPrintf("%6.0f %s  ", nodes / (elapsed + 0.0001), "nps");
}

void StartRootProgress(int alpha, int beta) {
    std::snprintf(root_window_text, sizeof root_window_text, "[%d,%d]:", alpha, beta);
    ClearProgressLine();
}

void AppendRootWindow() {
    ProgressPrintf("%-10s ", root_window_text);
}

void AppendRootMove(int move) {
    char text[3];
    MoveText(move, text);
    ProgressPrintf("%c%c", text[0], text[1]);
}

void AppendRootValue(int value, int alpha, int beta) {
    if (value <= alpha)
        ProgressPrintf("<%d", value + 1);
    else if (value >= beta)
        ProgressPrintf(">%d", value - 1);
    else
        ProgressPrintf("=%d", value);
}

void AppendTableAnswer(const TableEntry& entry) {
    AppendRootMove(entry.moves[0]);
    if (entry.flags & TT_EXACT)
        ProgressPrintf("=%d", entry.score);
    else if (entry.flags & TT_LOWER)
        ProgressPrintf(">%d", entry.score - 1);
    else
        ProgressPrintf("<%d", entry.score + 1);
}

void EndRootMove(int value, bool improved, int k, int alpha, int beta) {
    if (improved) AppendRootValue(value, alpha, beta);
    ProgressPrintf(" ");
    if (improved && k > 0 && texts.print_progress) FlushProgressLine(stdout);
}
