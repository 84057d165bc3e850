// The path between a running search and the outside: the searches poll here for a stop request from the
// window thread, and while an analysis of all moves runs, each poll hands the values found so far to the
// front end's callback (the records themselves are in exchange.h).
#pragma once

#include <cstdint>

#include "othello/engine/core/exchange.h"
#include "othello/engine/search/search.h"

// One analysed move: its assessment for the mover, the mover, the square and the line found after it.
struct AnalysedMove {
    Assessment assessment;
    int side;
    int move;
    int variation_length;
    int variation[61];
};

constexpr int ANALYSIS_LIST_SIZE = 64;

struct ReportCacheEntry {
    int depth;
    int category;
};

// The path's state. One object, `polling`, which lives with the process: the analysis results (they
// describe the last analysis until the next one), the searches' stop flag (cleared at the start of every
// computation, set only by PollAbort), the engine object's request flag and the analysis's callback
// (the interface wires them), and by square the last (depth, category) reported to the front end.
struct PollState {
    AnalysedMove analysis_list[ANALYSIS_LIST_SIZE] = {};
    int analysis_count = 0;
    int search_aborted = 0;
    AbortRequestFlag* abort_request_ptr = nullptr; // null while no engine object exists
    uint8_t analysis_active = 0;
    MoveEvaluationCallback analysis_callback = nullptr;
    int analysis_user_data = 0;
    ReportCacheEntry report_cache[8][8] = {};
};

extern PollState polling;

// Copies the stop request into search_aborted (left as it is when there is no request flag) and, while
// an analysis runs and no stop is requested, reports the values found so far.
void PollAbort();
// Calls the callback for every analysed square whose (depth, category) changed since its last report.
// Reports nothing once the search has been stopped: the values belong to an abandoned position.
void ReportAnalysisUpdates();
// Every square of the report cache back to "nothing reported" (depth 0, CAT_UNSET).
void ResetReportCache();
// A midgame value in discs never passes the disc range.
constexpr double MIDGAME_VALUE_LIMIT = 64.0;
// The assessment as the front end sees it; a midgame value is held inside +-MIDGAME_VALUE_LIMIT.
MoveEvaluation ConvertEvaluation(Assessment assessment);
int AnalysedMoveCount();
// Copies entry i of the analysis list; returns 0 (and leaves out untouched) when i is not an entry.
int GetAnalysedMove(AnalysedMove* out, int i);
