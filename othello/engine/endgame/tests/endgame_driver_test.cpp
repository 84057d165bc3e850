// The endgame driver against two references: a brute-force negamax on small positions and the bitboard
// solver alone on 10 to 14 empties, with the node search made to do the work down to a few empties (a
// low hand-over) as well as at the shipped hand-over; win/loss/draw solves against the exact sign; the
// ordering tables; the best-move list; a wipe-out; a stop during the exact phase; and the state every
// solve leaves alone.
#include <gtest/gtest.h>

#include <random>

#include "othello/engine/core/counters.h"
#include "othello/engine/core/score.h"
#include "othello/engine/endgame/endgame_driver.h"
#include "othello/engine/endgame/endgame_search.h"
#include "othello/engine/endgame/kernels.h"
#include "othello/engine/endgame/tests/endgame_reference.h"
#include "othello/engine/search/cut_plan.h"
#include "othello/engine/search/midgame.h"
#include "othello/engine/tests/engine_fixture.h"

namespace {

using engine_fixture::EngineState;

class EndgameDriverTest : public engine_fixture::EngineTest {};

struct Solved {
    int move;
    int score;
    Assessment assessment;
};

Solved Solve(int side, int wld_only) {
    Solved result{};
    result.move = RunEndgameSolver(side, wld_only, NO_ECHO, NO_BOOK, 0, &result.assessment);
    result.score = midgame_state.last_search_score;
    return result;
}

// The value for side of playing move, by the plain solver.
int ValueOfMove(int side, int move) {
    EXPECT_GT(ApplyMove(side, move, HASH_UPDATED), 0) << "illegal move " << move;
    const int value = -engine_fixture::PlainExact(OpponentOf(side));
    RetractMove(side, move);
    return value;
}

int Sign(int value) {
    return value > 0 ? 1 : value < 0 ? -1 : 0;
}

int OutcomeSign(int outcome) {
    return outcome == OUTCOME_WIN ? 1 : outcome == OUTCOME_LOSS ? -1 : 0;
}

// Exact and win/loss/draw solves of one position against its plain value; the state stays as it was.
void CheckPosition(int side, int expected, const char* what) {
    SCOPED_TRACE(what);
    const EngineState before = EngineState::Take();
    const Solved exact = Solve(side, EXACT_SCORE);
    EXPECT_EQ(exact.score, expected);
    EXPECT_EQ(exact.assessment.category, CAT_EXACT);
    EXPECT_EQ(exact.assessment.score, expected * SCORE_UNIT);
    EXPECT_EQ(OutcomeSign(exact.assessment.outcome), Sign(expected));
    EXPECT_EQ(exact.assessment.depth_reached, engine_fixture::EmptyCount());
    ASSERT_TRUE(ValidateMove(exact.move, side));
    EXPECT_EQ(ValueOfMove(side, exact.move), expected) << "the move does not reach the value";
    EXPECT_TRUE(EngineState::Take() == before);

    const Solved wld = Solve(side, WLD_ONLY);
    EXPECT_EQ(wld.assessment.category, CAT_WLD);
    EXPECT_EQ(OutcomeSign(wld.assessment.outcome), Sign(expected));
    EXPECT_EQ(Sign(wld.score), Sign(expected));
    ASSERT_TRUE(ValidateMove(wld.move, side));
    EXPECT_EQ(Sign(ValueOfMove(side, wld.move)), Sign(expected)) << "the move does not keep the outcome";
    EXPECT_TRUE(EngineState::Take() == before);
}

TEST_F(EndgameDriverTest, SmallPositionsMatchBruteForce) {
    // The node search works down to 4 empties, where the solver takes the rest.
    SetSolverHandoff(5);
    std::mt19937 rng(11);
    for (int n = 0; n < 24; n++) {
        const int empties = 5 + n % 4;
        const int side = engine_fixture::LoadRandomPosition(&rng, empties);
        DiscMask own, opp;
        BoardToMasks(pos.board, side, &own, &opp);
        const int expected = endgame_reference::Solve(MaskBits(own), MaskBits(opp));
        CheckPosition(side, expected, ("brute force, " + std::to_string(empties) + " empties").c_str());
    }
}

TEST_F(EndgameDriverTest, PositionsOf10To14EmptiesMatchThePlainSolver) {
    std::mt19937 rng(23);
    for (int handoff : {9, SOLVER_HANDOFF_EMPTIES}) {
        SetSolverHandoff(handoff);
        for (int empties = 10; empties <= 14; empties++) {
            const int side = engine_fixture::LoadRandomPosition(&rng, empties);
            const int expected = engine_fixture::PlainExact(side);
            CheckPosition(
                side, expected,
                ("hand-over " + std::to_string(handoff) + ", " + std::to_string(empties) + " empties")
                    .c_str());
        }
    }
}

TEST_F(EndgameDriverTest, AWipeOutEndsTheClimb) {
    // Black takes e5 with any of its three moves and White has no disc left: +64 for Black.
    test_support::SetUpPosition("---------------------------XX------XO---------------------------", SQ_BLACK);
    SetSolverHandoff(5);
    const Solved exact = Solve(SQ_BLACK, EXACT_SCORE);
    EXPECT_EQ(exact.score, 64);
    EXPECT_EQ(exact.assessment.category, CAT_EXACT);
    EXPECT_EQ(exact.assessment.score, 64 * SCORE_UNIT);
    EXPECT_TRUE(exact.move == 56 || exact.move == 65 || exact.move == 66) << exact.move;
}

TEST_F(EndgameDriverTest, ClampedSearchHoldsTheWindowInsideTheDiscRange) {
    std::mt19937 rng(5);
    const int side = engine_fixture::LoadRandomPosition(&rng, 10);
    const int expected = engine_fixture::PlainExact(side);
    EXPECT_EQ(ClampedEndgameSearch(0, 10, side, -100, 100, SELECTIVITY_EXACT, PASS_ALLOWED), expected);
    EXPECT_EQ(ClampedEndgameSearch(0, 10, side, -64, 64, SELECTIVITY_EXACT, PASS_ALLOWED), expected);
}

// The tick source fires the stop request once the win/loss/draw result has been published.
std::atomic<int> stops_armed{0};
std::atomic<int> stops_fired{0};
uint32_t StopAfterProof() {
    if (stops_armed.load() && search_state.current_assessment.category == CAT_WLD) {
        engine_fixture::SharedEngine().RequestAbort();
        stops_fired.store(1);
    }
    return MonotonicTickCount();
}

TEST_F(EndgameDriverTest, AStopDuringTheExactPhaseKeepsTheProvenOutcome) {
    // At 16 empties the solver does the searching; it polls from 13 empties on.
    std::mt19937 rng(3);
    int tried = 0, stopped = 0;
    while (stopped < 2 && tried < 12) {
        tried++;
        engine().abort_requested.store(0);
        polling.search_aborted = 0;
        const int side = engine_fixture::LoadRandomPosition(&rng, 16);
        const int expected = Solve(side, EXACT_SCORE).score; // the driver's exact result, checked above
        if (expected == 0) continue;                         // a draw has no exact phase
        ClearDrafts(); // a solve from a full table would be over before any poll
        ClearBestMoveCache();
        stops_fired.store(0);
        Assessment unset{};
        SetCurrentAssessment(MakeAssessment(&unset, CAT_UNSET, OUTCOME_OPEN, 0, 0.0, 0, NOT_FROM_BOOK));
        stops_armed.store(1);
        SetTickSource(&StopAfterProof);
        const Solved solved = Solve(side, EXACT_SCORE);
        SetTickSource(nullptr);
        stops_armed.store(0);
        // The request is seen at the next poll; an exact phase that ends before it is not stopped.
        if (!stops_fired.load() || polling.search_aborted == 0) continue;
        stopped++;
        EXPECT_EQ(solved.assessment.category, CAT_WLD) << "a partial disc count was reported";
        EXPECT_EQ(OutcomeSign(solved.assessment.outcome), Sign(expected));
        EXPECT_EQ(Sign(solved.score), Sign(expected));
        EXPECT_EQ(solved.score % 2, 0);
        EXPECT_TRUE(ValidateMove(solved.move, side));
        EXPECT_EQ(ConvertEvaluation(solved.assessment).kind, KIND_WLD);
    }
    EXPECT_EQ(stopped, 2) << "no exact phase lasted to a poll in " << tried << " positions";
}

TEST_F(EndgameDriverTest, AStopBeforeAnyPhaseFinishedSaysSoAndStillGivesALegalMove) {
    std::mt19937 rng(8);
    const int side = engine_fixture::LoadRandomPosition(&rng, 14);
    polling.search_aborted = 1;
    const Solved solved = Solve(side, EXACT_SCORE);
    EXPECT_EQ(solved.assessment.category, CAT_INTERRUPTED);
    EXPECT_EQ(solved.score, ABORT_SCORE);
    EXPECT_TRUE(ValidateMove(solved.move, side));
}

TEST_F(EndgameDriverTest, OrderingMarginsFollowTheMeasuredStages) {
    // Stage 36 (24 empties) and every stage below it, depths 1 to 8.
    const int stage36[8] = {428, 130, 350, 68, 295, 25, 268, 0};
    for (int stage : {36, 20, 0})
        for (int k = 1; k <= 8; k++)
            EXPECT_EQ(endgame_order_margin[stage][k], stage36[k - 1]) << stage << " " << k;
    // Unmeasured: depth 0 everywhere and every depth above stage 48.
    for (int stage : {0, 36, 49, 60}) EXPECT_EQ(endgame_order_margin[stage][0], 12800);
    for (int k = 1; k <= 8; k++) EXPECT_EQ(endgame_order_margin[55][k], 12800);
    for (int k = 9; k < ENDGAME_ORDER_DEPTHS; k++)
        EXPECT_EQ(endgame_order_margin[40][k], endgame_order_margin[40][8]);
    for (int empties = 0; empties < MOBILITY_WEIGHT_COUNTS; empties++)
        EXPECT_EQ(endgame_mobility_weight[empties], 460);
}

TEST(EndgameDriverPromoteBestMoveTest, KeepsTheBestMovesMostRecentFirst) {
    struct Case {
        int list[4];
        int count;
        int move;
        int position;
        int expected[4];
        int expected_count;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 0, 33, -1, {33, 0, 0, 0}, 1},        // into an empty list
        {{11, 22, 0, 0}, 2, 33, -1, {33, 11, 22, 0}, 3},    // a new move
        {{11, 22, 44, 55}, 4, 33, -1, {33, 11, 22, 44}, 4}, // a full list drops its fourth
        {{11, 22, 44, 55}, 4, 44, 2, {44, 11, 22, 55}, 4},  // a list move comes forward
        {{11, 22, 0, 0}, 2, 11, 0, {11, 22, 0, 0}, 2},      // already first
    };
    for (const Case& c : cases) {
        int list[4] = {c.list[0], c.list[1], c.list[2], c.list[3]};
        int count = c.count;
        PromoteBestMove(list, c.move, c.position, &count);
        EXPECT_EQ(count, c.expected_count);
        for (int k = 0; k < c.expected_count; k++) EXPECT_EQ(list[k], c.expected[k]) << k;
    }
}

// The reporting switch the front end may set: the driver reads it before every status line.
TEST(EndgameDriverReportingTest, SetEndgameReportingStoresTheFlag) {
    const int saved = endgame_state.endgame_reporting;
    SetEndgameReporting(SWITCH_OFF);
    EXPECT_EQ(endgame_state.endgame_reporting, 0);
    SetEndgameReporting(SWITCH_ON);
    EXPECT_EQ(endgame_state.endgame_reporting, 1);
    endgame_state.endgame_reporting = saved;
}

} // namespace
