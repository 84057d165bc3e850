// Abort polling and analysis reports. The only datum another thread touches is the engine object's stop
// byte, read here with relaxed ordering: a late read only delays the stop to the next poll. Everything
// else runs on the searching thread, inside the searches, so the callback must be short.
#include "othello/engine/search/abort.h"

#include <algorithm>

PollState polling;

void PollAbort() {
    if (polling.abort_request_ptr != nullptr)
        polling.search_aborted = polling.abort_request_ptr->load(std::memory_order_relaxed);
    if (!polling.search_aborted && polling.analysis_active == 1) ReportAnalysisUpdates();
}

void ReportAnalysisUpdates() {
    if (polling.search_aborted || polling.analysis_callback == nullptr) return;
    int count = polling.analysis_count;
    if (count > ANALYSIS_LIST_SIZE) count = ANALYSIS_LIST_SIZE;
    for (int i = 0; i < count; i++) {
        const AnalysedMove& entry = polling.analysis_list[i];
        const int x = entry.move % 10 - 1;
        const int y = entry.move / 10 - 1;
        if (x < 0 || x >= 8 || y < 0 || y >= 8) continue;
        ReportCacheEntry& cached = polling.report_cache[x][y];
        if (cached.depth == entry.assessment.depth_reached && cached.category == entry.assessment.category)
            continue;
        cached.depth = entry.assessment.depth_reached;
        cached.category = entry.assessment.category;
        polling.analysis_callback(polling.analysis_user_data, x, y, ConvertEvaluation(entry.assessment));
    }
}

void ResetReportCache() {
    for (auto& column : polling.report_cache)
        for (ReportCacheEntry& entry : column) entry = ReportCacheEntry{0, CAT_UNSET};
}

MoveEvaluation ConvertEvaluation(Assessment assessment) {
    MoveEvaluation evaluation{KIND_NONE, 0.0, 0, 0};
    switch (assessment.category) {
    case CAT_MIDGAME: {
        // A midgame value is a disc difference: the evaluation's estimate can pass the disc range, but a
        // reported value is held inside it (the search itself works with the unbounded score).
        evaluation.kind = KIND_MIDGAME;
        const double discs = assessment.score / 128.0;
        evaluation.value = std::min(MIDGAME_VALUE_LIMIT, std::max(-MIDGAME_VALUE_LIMIT, discs));
        break;
    }
    case CAT_EXACT:
    case CAT_WLD:
        evaluation.kind = assessment.category == CAT_EXACT ? KIND_EXACT : KIND_WLD;
        evaluation.disc_result = assessment.score / 128; // truncated toward zero
        break;
    case CAT_FORCED:
        evaluation.kind = KIND_FORCED;
        break;
    case CAT_PASS:
        evaluation.kind = KIND_PASS;
        break;
    default:
        break;
    }
    evaluation.from_book = assessment.book_based != 0 ? 1 : 0;
    return evaluation;
}

int AnalysedMoveCount() {
    return polling.analysis_count;
}

int GetAnalysedMove(AnalysedMove* out, int i) {
    if (i < 0 || i >= polling.analysis_count || i >= ANALYSIS_LIST_SIZE) return 0;
    *out = polling.analysis_list[i];
    return 1;
}
