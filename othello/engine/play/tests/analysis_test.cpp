// The two analyses without a caller in the program: the check of one given move against the engine's
// own choice, and pondering the opponent's replies.
#include <gtest/gtest.h>

#include <atomic>
#include <random>

#include "othello/engine/play/analysis.h"
#include "othello/engine/play/move_computation.h"
#include "othello/engine/tests/engine_fixture.h"

namespace {

using engine_fixture::EngineState;

class AnalysisTest : public engine_fixture::EngineTest {};

TEST_F(AnalysisTest, AGivenMoveIsSolvedBesideTheEnginesChoice) {
    std::mt19937 rng(71);
    const int side = engine_fixture::LoadRandomPosition(&rng, 11);
    // The worst move, so the engine's choice differs from it.
    ListLegalMoves(side);
    int worst = 0, worst_value = 100, best_value = -100;
    for (int i = 0; i < pos.ply_move_count[pos.placed_count]; i++) {
        const int move = pos.ply_moves[pos.placed_count][i];
        ApplyMove(side, move, HashUpdate::HASH_UPDATED);
        const int value = -engine_fixture::PlainExact(OpponentOf(side));
        RetractMove(side, move);
        if (value < worst_value) worst_value = value, worst = move;
        best_value = std::max(best_value, value);
    }
    ASSERT_LT(worst_value, best_value) << "every move is as good";
    const EngineState before = EngineState::Take();
    AnalyseGivenMove(side, worst, BookUse::NO_BOOK, GivenMoveSolve::GIVEN_MOVE_EXACT);
    EXPECT_TRUE(EngineState::Take() == before);
    ASSERT_EQ(polling.analysis_count, 2);
    EXPECT_NE(polling.analysis_list[0].move, worst);
    EXPECT_EQ(polling.analysis_list[0].assessment.category, CAT_EXACT);
    EXPECT_EQ(polling.analysis_list[0].assessment.score, best_value * 128);
    EXPECT_EQ(polling.analysis_list[1].move, worst);
    EXPECT_EQ(polling.analysis_list[1].assessment.category, CAT_EXACT);
    EXPECT_EQ(polling.analysis_list[1].assessment.score, worst_value * 128);
    EXPECT_EQ(polling.analysis_list[1].variation[0], worst);
}

// Pondering searches the replies timed but without a budget: it runs until the front end stops it. The
// tick source stands in for the front end, asking for the stop after a number of clock readings.
std::atomic<int> clock_readings{0};
uint32_t StopAfterReadings() {
    if (++clock_readings == 10) engine_fixture::SharedEngine().RequestAbort();
    return MonotonicTickCount();
}

TEST_F(AnalysisTest, PonderingLeavesThePositionAsItFoundIt) {
    std::mt19937 rng(73);
    const int side = engine_fixture::LoadRandomPosition(&rng, 30);
    const EngineState before = EngineState::Take();
    clock_readings = 0;
    SetTickSource(&StopAfterReadings);
    PonderReplies(side, 3, 0, 0);
    SetTickSource(nullptr);
    EXPECT_EQ(polling.search_aborted, 1);
    EXPECT_TRUE(EngineState::Take() == before);
    EXPECT_EQ(computation.analysed_move, 0);
    EXPECT_EQ(GetHintMove(), 0);
    EXPECT_TRUE(search_state.pv_length[0] >= 1 && ValidateMove(search_state.pv[0][0], side));
}

} // namespace
