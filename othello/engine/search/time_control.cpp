// Time control. In this program every computation is untimed (limits of 100,000,000 seconds), so the
// clock only measures; the budget arithmetic is still done exactly, in double precision, because the
// searches ask it at every iteration and the book tools run timed.
#include "othello/engine/search/time_control.h"

#include <chrono>
#include <cmath>

#include "common/reconstruct.h"

TimeControl timing;
TimeAccounts time_accounts;

namespace {

TickSource tick_source = MonotonicTickCount;
// The tick count at StartMoveClock: the move's time is measured from it directly, so a move that spans
// the point where the time since ResetClock turns negative as a signed 32-bit count (24.8 days after
// set-up) still measures its own few seconds.
uint32_t move_start_ticks = 0;

bool IsSquareIndex(int square) {
    return square >= 0 && square < 100;
}

} // namespace

uint32_t MonotonicTickCount() {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

TickSource SetTickSource(TickSource source) {
    TickSource previous = tick_source;
    tick_source = source != nullptr ? source : MonotonicTickCount;
    return previous;
}

uint32_t ReadTickCount() {
    return tick_source();
}

void ResetClock() {
    timing.clock_start = ReadTickCount();
}

double SecondsSinceReset() {
    // The difference wraps with the tick count; read as signed it stays right across the wrap.
    const int32_t ms = static_cast<int32_t>(ReadTickCount() - timing.clock_start);
    return static_cast<double>(ms) / 1000.0;
}

void StartMoveClock(double limit) {
    timing.time_scale = limit - 10.0 > 0.1 ? limit - 10.0 : 0.1;
    timing.time_abort = 0;
    move_start_ticks = ReadTickCount();
    timing.move_start =
        static_cast<double>(static_cast<int32_t>(move_start_ticks - timing.clock_start)) / 1000.0;
}

double ElapsedMoveTime() {
    const int32_t ms = static_cast<int32_t>(ReadTickCount() - move_start_ticks);
    return std::fabs(static_cast<double>(ms) / 1000.0);
}

void PlanMoveTime(double time_left, double increment, int discs) {
    const double t = time_left;
    // 1. The account of the move to be played.
    const double s = time_accounts.saved_time;
    timing.planned_saved_time = time_accounts.saved_time;
    timing.planned_saved_count = time_accounts.saved_count;
    // 2. Moves still to plan for (integer division truncates toward zero).
    int h = (65 - discs) / 2 - 5;
    if (h < 3) h = 2;
    // 3. Usable time.
    double w = (t + s) + h * increment - 10.0;
    if (w < 1.0) w = 1.0;
    // 4-7. The budget, capped by a quarter of the time left.
    timing.move_budget = w / (h + 1) * 0.7;
    if (timing.move_budget > t / 4.0) timing.move_budget = t / 4.0;
    if (timing.move_budget > t + s) timing.move_budget = t / 4.0;
    if (timing.move_budget == 0.0) timing.move_budget = 1.0;
    // 8. The hard limit as a fraction of the move clock's scale.
    timing.hard_limit = timing.move_budget * (16.0 / 7.0) / timing.time_scale;
}

void SetHardLimit(double fraction) {
    timing.hard_limit = fraction;
}

bool HardLimitReached(double factor) {
    if (!timing.time_checks_enabled) return false;
    return ElapsedMoveTime() >= timing.hard_limit * factor * timing.time_scale;
}

void SetTimeChecks(Switch enabled) {
    timing.time_checks_enabled = enabled == Switch::SWITCH_ON;
}

void ClearTimeAbort() {
    timing.time_abort = 0;
}

int TimeAbortRequested() {
    return timing.time_abort;
}

bool OverBudget() {
    return ElapsedMoveTime() >= timing.move_budget;
}

bool OverExtendedBudget() {
    return ElapsedMoveTime() + timing.planned_saved_time >= 1.5 * timing.move_budget;
}

void ClearTimeAccounts() {
    Reconstruct(time_accounts);
}

void AddMoveTime(int square, double seconds) {
    if (IsSquareIndex(square)) time_accounts.move_times[square] += seconds;
}

void LoadMoveAccount(int square) {
    if (!IsSquareIndex(square)) return;
    time_accounts.saved_time = time_accounts.move_times[square];
    time_accounts.saved_count = time_accounts.move_counts[square];
}
