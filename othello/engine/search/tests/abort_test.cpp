// Abort polling and analysis reports: the conversion table, the report cache that calls back only for
// changed squares, and the stop request with and without an engine object.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "othello/engine/search/abort.h"

namespace {

struct Report {
    int user_data, x, y;
    MoveEvaluation evaluation;
};
std::vector<Report> reports;

void Record(int user_data, int x, int y, MoveEvaluation evaluation) {
    reports.push_back(Report{user_data, x, y, evaluation});
}

void SetEntry(int i, int move, int category, int score, int depth) {
    AnalysedMove& entry = polling.analysis_list[i];
    entry = AnalysedMove{};
    MakeAssessment(&entry.assessment, category, OUTCOME_OPEN, score, 0.0, depth, BookBased::NOT_FROM_BOOK);
    entry.side = 0;
    entry.move = move;
    entry.variation_length = 1;
    entry.variation[0] = move;
}

class AbortTest : public ::testing::Test {
protected:
    void SetUp() override {
        reports.clear();
        polling.abort_request_ptr = nullptr;
        polling.search_aborted = 0;
        polling.analysis_active = 1;
        polling.analysis_callback = Record;
        polling.analysis_user_data = 77;
        ResetReportCache();
        SetEntry(0, 56, CAT_MIDGAME, 256, 4); // f5: x 5, y 4
        SetEntry(1, 34, CAT_EXACT, -640, 12); // d3: x 3, y 2
        polling.analysis_count = 2;
    }
    void TearDown() override {
        polling.abort_request_ptr = nullptr;
        polling.analysis_active = 0;
        polling.analysis_callback = nullptr;
        polling.search_aborted = 0;
    }
};

TEST(AbortConvertEvaluationTest, Table) {
    struct Case {
        int category, score, book;
        EvaluationKind kind;
        double value;
        int disc_result;
    };
    const Case cases[] = {
        {CAT_MIDGAME, -200, 0, KIND_MIDGAME, -1.5625, 0},
        {CAT_MIDGAME, 256, 1, KIND_MIDGAME, 2.0, 0}, // a book move
        {CAT_MIDGAME, 8192, 0, KIND_MIDGAME, 64.0, 0},
        {CAT_MIDGAME, 11649, 0, KIND_MIDGAME, 64.0, 0}, // an estimate past the disc range
        {CAT_MIDGAME, -10688, 0, KIND_MIDGAME, -64.0, 0},
        {CAT_EXACT, -200, 0, KIND_EXACT, 0.0, -1}, // truncated toward zero
        {CAT_EXACT, 200, 0, KIND_EXACT, 0.0, 1},
        {CAT_EXACT, -8192, 0, KIND_EXACT, 0.0, -64},
        {CAT_WLD, 128, 0, KIND_WLD, 0.0, 1},
        {CAT_WLD, -127, 0, KIND_WLD, 0.0, 0},
        {CAT_SELECTIVE, 128, 0, KIND_NONE, 0.0, 0},
        {CAT_FORCED, 0, 0, KIND_FORCED, 0.0, 0},
        {CAT_PASS, 0, 0, KIND_PASS, 0.0, 0},
        {CAT_FIXED, 0, 1, KIND_NONE, 0.0, 0}, // an opening-tree move
        {CAT_INTERRUPTED, 0, 0, KIND_NONE, 0.0, 0},
        {CAT_UNSET, 0, 0, KIND_NONE, 0.0, 0},
        {42, 0, 3, KIND_NONE, 0.0, 0},
        {-1, 0, 0, KIND_NONE, 0.0, 0},
    };
    for (const Case& c : cases) {
        Assessment a;
        MakeAssessment(&a, c.category, OUTCOME_OPEN, c.score, 0.0, 3, BookBased::NOT_FROM_BOOK);
        a.book_based = c.book; // any value but 0 reads as a book value
        MoveEvaluation e = ConvertEvaluation(a);
        EXPECT_EQ(e.kind, c.kind) << "category " << c.category;
        if (c.kind == KIND_MIDGAME) {
            EXPECT_DOUBLE_EQ(e.value, c.value);
        }
        if (c.kind == KIND_EXACT || c.kind == KIND_WLD) {
            EXPECT_EQ(e.disc_result, c.disc_result);
        }
        EXPECT_EQ(e.from_book, c.book != 0 ? 1 : 0);
    }
}

TEST_F(AbortTest, OnlyChangedSquaresAreReportedAgain) {
    ReportAnalysisUpdates();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(std::make_tuple(reports[0].user_data, reports[0].x, reports[0].y), std::make_tuple(77, 5, 4));
    EXPECT_EQ(reports[0].evaluation.kind, KIND_MIDGAME);
    EXPECT_DOUBLE_EQ(reports[0].evaluation.value, 2.0);
    EXPECT_EQ(std::make_tuple(reports[1].x, reports[1].y), std::make_tuple(3, 2));
    EXPECT_EQ(reports[1].evaluation.kind, KIND_EXACT);
    EXPECT_EQ(reports[1].evaluation.disc_result, -5);

    reports.clear();
    ReportAnalysisUpdates();
    EXPECT_TRUE(reports.empty());

    // A new score at the same depth and category is not news; a new depth or category is.
    polling.analysis_list[0].assessment.score = 999;
    polling.analysis_list[1].assessment.depth_reached = 14;
    SetEntry(2, 88, CAT_WLD, 128, 12);
    polling.analysis_count = 3;
    ReportAnalysisUpdates();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(std::make_tuple(reports[0].x, reports[0].y), std::make_tuple(3, 2));
    EXPECT_EQ(std::make_tuple(reports[1].x, reports[1].y), std::make_tuple(7, 7));

    // After a reset every square is news again.
    reports.clear();
    ResetReportCache();
    ReportAnalysisUpdates();
    EXPECT_EQ(reports.size(), 3u);
}

TEST_F(AbortTest, EntriesThatAreNoSquareAreSkipped) {
    SetEntry(0, 0, CAT_MIDGAME, 0, 4);
    SetEntry(1, 90, CAT_MIDGAME, 0, 4);
    SetEntry(2, 19, CAT_MIDGAME, 0, 4);
    SetEntry(3, 81, CAT_MIDGAME, 0, 4);
    polling.analysis_count = 4;
    ReportAnalysisUpdates();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(std::make_tuple(reports[0].x, reports[0].y), std::make_tuple(0, 7));
    polling.analysis_count = 1000; // a count beyond the list reads no further than the list
    SetEntry(0, 11, CAT_MIDGAME, 0, 4);
    for (int i = 1; i < ANALYSIS_LIST_SIZE; i++) SetEntry(i, 11, CAT_MIDGAME, 0, 4);
    reports.clear();
    ResetReportCache();
    ReportAnalysisUpdates();
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(AbortTest, PollWithoutAnEngineObjectReports) {
    ASSERT_EQ(polling.abort_request_ptr, nullptr);
    PollAbort();
    EXPECT_EQ(polling.search_aborted, 0);
    EXPECT_EQ(reports.size(), 2u);
    // Without an engine object the flag stays as a tool set it.
    reports.clear();
    ResetReportCache();
    polling.search_aborted = 1;
    PollAbort();
    EXPECT_EQ(polling.search_aborted, 1);
    EXPECT_TRUE(reports.empty());
}

TEST_F(AbortTest, PollCopiesTheRequestAndReportsOnlyWithoutOne) {
    AbortRequestFlag request{0};
    polling.abort_request_ptr = &request;
    polling.analysis_active = 0; // not analysing: no reports
    PollAbort();
    EXPECT_EQ(polling.search_aborted, 0);
    EXPECT_TRUE(reports.empty());

    polling.analysis_active = 1;
    request.store(1);
    PollAbort();
    EXPECT_EQ(polling.search_aborted, 1);
    EXPECT_TRUE(reports.empty());

    request.store(0);
    PollAbort();
    EXPECT_EQ(polling.search_aborted, 0);
    EXPECT_EQ(reports.size(), 2u);
}

// The analysis ends with one more report; after a stop it must not pass the abandoned position's values.
TEST_F(AbortTest, FinalReportAfterAStopSendsNothing) {
    AbortRequestFlag request{1};
    polling.abort_request_ptr = &request;
    PollAbort();
    ASSERT_EQ(polling.search_aborted, 1);
    ReportAnalysisUpdates();
    EXPECT_TRUE(reports.empty());
}

TEST_F(AbortTest, AnalysedMoveAccess) {
    EXPECT_EQ(AnalysedMoveCount(), 2);
    AnalysedMove out{};
    out.move = -5;
    EXPECT_EQ(GetAnalysedMove(&out, 1), 1);
    EXPECT_EQ(out.move, 34);
    EXPECT_EQ(out.assessment.score, -640);
    out.move = -5;
    EXPECT_EQ(GetAnalysedMove(&out, 2), 0);
    EXPECT_EQ(GetAnalysedMove(&out, -1), 0);
    EXPECT_EQ(out.move, -5);
}

} // namespace
