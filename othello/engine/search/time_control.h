// The engine's clock and time budget. Time is a 32-bit millisecond tick count that wraps, read through a
// replaceable source so tests can set the clock; differences are taken in 32-bit arithmetic, so the wrap
// is harmless. The budget turns the time left and the increment into a planned time for one move and a
// hard limit, which the searches check between iterations and at their polls.
#pragma once

#include <cstdint>

// The tick source: milliseconds, wrapping at 2^32.
using TickSource = uint32_t (*)();
// The default source: a monotonic millisecond clock truncated to 32 bits.
uint32_t MonotonicTickCount();
// Replaces the tick source; null restores the default. Returns the previous source.
TickSource SetTickSource(TickSource source);
uint32_t ReadTickCount();

extern uint32_t clock_start;
extern double move_start;
extern double time_scale;
extern double move_budget;
extern double hard_limit;
extern int time_checks_enabled;
extern int time_abort;
extern double move_times[100];
extern int move_counts[100];
extern double saved_time;
extern int saved_count;
extern double planned_saved_time;
extern int planned_saved_count;

void ResetClock();
double SecondsSinceReset();
void StartMoveClock(double limit);
double ElapsedMoveTime();
void PlanMoveTime(double time_left, double increment, int discs);
void SetHardLimit(double fraction);
bool HardLimitReached(double factor);
void SetTimeChecks(int enabled);
void ClearTimeAbort();
int TimeAbortRequested();
bool OverBudget();
bool OverExtendedBudget();
void ClearTimeAccounts();
void AddMoveTime(int square, double seconds);
void LoadMoveAccount(int square);
