// The engine's clock and time budget. Time is a 32-bit millisecond tick count that wraps, read through a
// replaceable source so tests can set the clock; differences are taken in 32-bit arithmetic, so the wrap
// is harmless. The budget turns the time left and the increment into a planned time for one move and a
// hard limit, which the searches check between iterations and at their polls.
#pragma once

#include <cstdint>

#include "othello/engine/search/search.h"

// The tick source: milliseconds, wrapping at 2^32.
using TickSource = uint32_t (*)();
// The default source: a monotonic millisecond clock truncated to 32 bits.
uint32_t MonotonicTickCount();
// Replaces the tick source; null restores the default. Returns the previous source.
TickSource SetTickSource(TickSource source);
uint32_t ReadTickCount();

// The clock and the budget of the current computation. One object, `timing`, which lives with the
// process: the set-up starts the clock (ResetClock), every computation starts its move clock and plans
// its budget, and a new game leaves it as it is.
struct TimeControl {
    uint32_t clock_start = 0; // tick count at ResetClock
    double move_start = 0.0;  // seconds since ResetClock at StartMoveClock
    double time_scale = 0.1;  // usable seconds of the computation: limit - 10, at least 0.1
    double move_budget = 0.0; // seconds planned for the move
    double hard_limit = 0.0;  // fraction of time_scale after which a search stops at once
    int time_checks_enabled = 1;
    int time_abort = 0; // read by the searches; nothing in this program sets it
    // saved_time and saved_count when the budget was planned.
    double planned_saved_time = 0.0;
    int planned_saved_count = 0;
};

extern TimeControl timing;

// The time accounts: seconds spent on each candidate move and the depth it reached (by square), and the
// account of the move to be played. One object, `time_accounts`, all 0 at the start; ClearTimeAccounts
// builds it afresh (at every new game, every analysis and every computation without a hint move).
struct TimeAccounts {
    double move_times[100] = {};
    int move_counts[100] = {};
    double saved_time = 0.0;
    int saved_count = 0;
};

extern TimeAccounts time_accounts;

void ResetClock();
double SecondsSinceReset();
void StartMoveClock(double limit);
double ElapsedMoveTime();
void PlanMoveTime(double time_left, double increment, int discs);
void SetHardLimit(double fraction);
bool HardLimitReached(double factor);
void SetTimeChecks(Switch enabled);
void ClearTimeAbort();
int TimeAbortRequested();
bool OverBudget();
bool OverExtendedBudget();
void ClearTimeAccounts();
void AddMoveTime(int square, double seconds);
void LoadMoveAccount(int square);
