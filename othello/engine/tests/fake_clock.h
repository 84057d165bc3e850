// A tick source the tests set by hand, installed for the lifetime of one FakeClock.
#pragma once

#include <cstdint>

#include "othello/engine/search/time_control.h"

class FakeClock {
public:
    explicit FakeClock(uint32_t start_ms = 0) {
        now_ms = start_ms;
        previous_ = SetTickSource(&FakeClock::Read);
    }
    ~FakeClock() { SetTickSource(previous_); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void Set(uint32_t ms) { now_ms = ms; }
    void Advance(uint32_t ms) { now_ms += ms; }
    void AdvanceSeconds(double seconds) { now_ms += static_cast<uint32_t>(seconds * 1000.0 + 0.5); }

private:
    static uint32_t Read() { return now_ms; }
    static inline uint32_t now_ms = 0;
    TickSource previous_;
};
