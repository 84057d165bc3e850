// Time control: the budget arithmetic against worked cases, the move clock's scale, and the clock read
// through a settable tick source, across the 32-bit wrap.
#include <gtest/gtest.h>

#include "othello/engine/search/time_control.h"
#include "othello/engine/tests/fake_clock.h"

namespace {

class TimeControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetTimeChecks(Switch::SWITCH_ON);
        ClearTimeAccounts();
        ResetClock();
    }
    FakeClock clock{5000};
};

TEST_F(TimeControlTest, PlanMoveTimeWorkedCases) {
    struct Case {
        double time_left, increment;
        int discs;
        double budget;
    };
    const Case cases[] = {
        {300.0, 0.0, 4, 290.0 / 26 * 0.7},                      // h 25, w 290
        {300.0, 5.0, 4, 415.0 / 26 * 0.7},                      // w 415
        {60.0, 0.0, 40, 50.0 / 8 * 0.7},                        // h 7: 4.375
        {20.0, 0.0, 58, 10.0 / 3 * 0.7},                        // h from the formula -2, taken as 2
        {0.0, 0.0, 20, 1.0},                                    // w 1, capped to T/4 = 0, then 1
        {20.0, 10.0, 4, 5.0},                                   // 7.0 capped to a quarter of the time left
        {100000000.0, 0.0, 4, (100000000.0 - 10.0) / 26 * 0.7}, // the interface's limits: ~2,692,307 s
    };
    for (const Case& c : cases) {
        StartMoveClock(c.time_left);
        PlanMoveTime(c.time_left, c.increment, c.discs);
        EXPECT_NEAR(timing.move_budget, c.budget, 1e-6) << c.time_left << " s at " << c.discs;
        EXPECT_NEAR(timing.hard_limit * timing.time_scale, timing.move_budget * 16.0 / 7.0, 1e-6);
    }
    StartMoveClock(300.0);
    PlanMoveTime(300.0, 0.0, 4);
    EXPECT_NEAR(timing.move_budget, 7.8077, 1e-4);
    StartMoveClock(60.0);
    PlanMoveTime(60.0, 0.0, 40);
    EXPECT_DOUBLE_EQ(timing.move_budget, 4.375);
}

TEST_F(TimeControlTest, MoveClockScale) {
    struct Case {
        double limit, scale;
    };
    const Case cases[] = {
        {5.0, 0.1}, {10.1, 0.1}, {10.2, 10.2 - 10.0}, {300.0, 290.0}, {100000000.0, 99999990.0}};
    for (const Case& c : cases) {
        timing.time_abort = 1;
        StartMoveClock(c.limit);
        EXPECT_DOUBLE_EQ(timing.time_scale, c.scale) << c.limit;
        EXPECT_EQ(TimeAbortRequested(), 0);
    }
}

TEST_F(TimeControlTest, HardLimitTurnsAtSixteenSeventhsOfTheBudget) {
    StartMoveClock(300.0);
    PlanMoveTime(300.0, 0.0, 4);
    clock.Advance(17845);
    EXPECT_FALSE(HardLimitReached(1.0));
    EXPECT_TRUE(HardLimitReached(0.9));
    clock.Advance(2);
    EXPECT_TRUE(HardLimitReached(1.0));
    SetTimeChecks(Switch::SWITCH_OFF);
    clock.Advance(1000000);
    EXPECT_FALSE(HardLimitReached(1.0));
    EXPECT_FALSE(HardLimitReached(0.0));
    SetTimeChecks(Switch::SWITCH_ON);
    SetHardLimit(0.45);
    EXPECT_TRUE(HardLimitReached(0.4));
}

TEST_F(TimeControlTest, BudgetChecks) {
    StartMoveClock(60.0);
    PlanMoveTime(60.0, 0.0, 40); // 4.375 s
    clock.Advance(4374);
    EXPECT_FALSE(OverBudget());
    clock.Advance(1);
    EXPECT_TRUE(OverBudget());
    EXPECT_FALSE(OverExtendedBudget()); // needs 1.5 * 4.375 = 6.5625 s
    // A saved account counts toward the extended budget.
    time_accounts.move_times[43] = 5.0;
    time_accounts.move_counts[43] = 9;
    LoadMoveAccount(43);
    EXPECT_EQ(time_accounts.saved_count, 9);
    StartMoveClock(60.0);
    PlanMoveTime(60.0, 0.0, 40); // w = 55, budget 55/8 * 0.7 = 4.8125, extended at 7.21875 - 5
    EXPECT_DOUBLE_EQ(timing.move_budget, 55.0 / 8 * 0.7);
    EXPECT_EQ(timing.planned_saved_count, 9);
    clock.Advance(2218);
    EXPECT_FALSE(OverExtendedBudget());
    clock.Advance(1);
    EXPECT_TRUE(OverExtendedBudget());
    EXPECT_FALSE(OverBudget());
}

TEST_F(TimeControlTest, TimeAccounts) {
    AddMoveTime(34, 1.5);
    AddMoveTime(34, 0.25);
    time_accounts.move_counts[34] = 6;
    AddMoveTime(-1, 1.0); // not a square: ignored
    AddMoveTime(100, 1.0);
    LoadMoveAccount(34);
    EXPECT_DOUBLE_EQ(time_accounts.saved_time, 1.75);
    EXPECT_EQ(time_accounts.saved_count, 6);
    LoadMoveAccount(250);
    EXPECT_DOUBLE_EQ(time_accounts.saved_time, 1.75);
    ClearTimeAccounts();
    EXPECT_DOUBLE_EQ(time_accounts.move_times[34], 0.0);
    EXPECT_EQ(time_accounts.move_counts[34], 0);
    EXPECT_DOUBLE_EQ(time_accounts.saved_time, 0.0);
    EXPECT_EQ(time_accounts.saved_count, 0);
}

TEST_F(TimeControlTest, ClockSurvivesTheTickCountWrap) {
    clock.Set(0xFFFFF000u); // 4.096 s before the wrap
    ResetClock();
    StartMoveClock(100.0);
    clock.Set(0x00000800u); // 2.048 s after it
    EXPECT_DOUBLE_EQ(SecondsSinceReset(), 6.144);
    EXPECT_DOUBLE_EQ(ElapsedMoveTime(), 6.144);
    // A move clock started just before the wrap still measures forward.
    clock.Set(0xFFFFFF00u);
    StartMoveClock(100.0);
    clock.Set(0x00000100u);
    EXPECT_DOUBLE_EQ(ElapsedMoveTime(), 0.512);
}

// 24.8 days after set-up the time since ResetClock turns negative as a signed 32-bit count; a move that
// spans that point still measures its own half second, not 49 days, and so never looks over budget.
TEST_F(TimeControlTest, MoveSpanningTheSignTurnOfTheResetClock) {
    clock.Set(0);
    ResetClock();
    clock.Set(0x7FFFFF00u);
    StartMoveClock(100000000.0);
    PlanMoveTime(100000000.0, 0.0, 4);
    clock.Set(0x80000100u);
    EXPECT_DOUBLE_EQ(ElapsedMoveTime(), 0.512);
    EXPECT_FALSE(OverBudget());
    EXPECT_FALSE(HardLimitReached(1.0));
}

TEST(TimeControlTickSourceTest, DefaultIsMonotonicAndCanBeRestored) {
    const uint32_t a = ReadTickCount();
    const uint32_t b = ReadTickCount();
    EXPECT_LE(static_cast<int32_t>(b - a), 1000);
    EXPECT_GE(static_cast<int32_t>(b - a), 0);
    {
        FakeClock clock(123);
        EXPECT_EQ(ReadTickCount(), 123u);
    }
    EXPECT_NE(SetTickSource(nullptr), nullptr);
    const uint32_t c = ReadTickCount();
    EXPECT_GE(static_cast<int32_t>(c - b), 0);
}

} // namespace
