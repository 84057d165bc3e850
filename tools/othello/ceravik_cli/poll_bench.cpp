// ceravik-cli poll_bench [POLLS]: the cost of one abort poll while an analysis of all moves runs. The
// searches poll every 10,000 (midgame) or 25,000 (endgame) nodes, and every poll compares each analysed
// move with the report cache, so this must stay small next to 10,000 nodes.
#include <chrono>
#include <cstdio>

#include "othello/engine/search/abort.h"
#include "tools/othello/ceravik_cli/commands.h"

namespace {

int reports = 0;
void CountReport(int, int, int, MoveEvaluation) {
    reports++;
}

// Nanoseconds per PollAbort call over polls calls.
double TimePolls(long polls) {
    auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < polls; i++) PollAbort();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return seconds * 1e9 / static_cast<double>(polls);
}

int RunPollBench(int argc, char** argv) {
    long polls = 10000000;
    if (argc > 2 || (argc == 2 && !ParseIntArgument(argv[1], 1, 2000000000L, &polls))) {
        std::fprintf(stderr, "usage: ceravik-cli poll_bench [POLLS]\n");
        return 2;
    }
    // A full analysis list: 30 moves, all reported once, then nothing changes.
    static const int squares[] = {11, 13, 16, 18, 22, 23, 24, 25, 26, 27, 31, 32, 33, 34, 35,
                                  36, 37, 38, 41, 42, 43, 46, 47, 48, 51, 52, 53, 56, 57, 58};
    polling.analysis_count = 0;
    for (int square : squares) {
        AnalysedMove& entry = polling.analysis_list[polling.analysis_count++];
        entry = AnalysedMove{};
        MakeAssessment(&entry.assessment, CAT_MIDGAME, OUTCOME_OPEN, 100, 0.0, 8, BookBased::NOT_FROM_BOOK);
        entry.move = square;
    }
    AbortRequestFlag request{0};
    polling.abort_request_ptr = &request;
    polling.search_aborted = 0;
    polling.analysis_active = 1;
    polling.analysis_callback = CountReport;
    ResetReportCache();
    PollAbort();
    const double quiet_ns = TimePolls(polls);
    request.store(1);
    const double stopping_ns = TimePolls(polls);
    polling.abort_request_ptr = nullptr;
    polling.analysis_active = 0;
    polling.analysis_callback = nullptr;
    polling.search_aborted = 0;
    std::fprintf(stderr, "%d moves, %ld polls, %d reports; with a stop requested %.1f ns per poll\n",
                 polling.analysis_count, polls, reports, stopping_ns);
    std::printf("%.1f ns per poll\n", quiet_ns);
    return 0;
}

} // namespace

CLI_COMMAND(poll_bench, "[POLLS]", "time one abort poll during an analysis of 30 moves", RunPollBench);
