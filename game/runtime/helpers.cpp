// The square root is Newton's iteration from a power-of-two guess, stopping as soon as a step moves by one or
// less: that early stop is what makes a few results one too high, and the game depends on them.
#include "game/runtime/helpers.h"

#include <climits>
#include <cstring>
#include <new>

wchar_t* ToWide(const char* text) {
    const size_t n = text ? std::strlen(text) : 0;
    wchar_t* wide = new (std::nothrow) wchar_t[n + 1];
    if (!wide) return nullptr;
    for (size_t i = 0; i < n; ++i) wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
    wide[n] = 0;
    return wide;
}

int IntSqrt(int a) {
    // Negative input has no root; the game never passes one, and it is answered like 0.
    if (a < 0) a = 0;
    int b = 2;
    // 1. Double the guess until it is at least the root (at least once when a / 2 > 2).
    if (a / 2 > 2) {
        do {
            b *= 2;
        } while (b < a / b);
    }
    // 2. Newton steps until one moves the guess by at most 1.
    for (;;) {
        const int r = (b + a / b) >> 1;
        if (b - r > 1) {
            b = r;
            continue;
        }
        return r;
    }
}

int Distance(int dx, int dy) {
    // Callers pass world differences (at most 1024); far larger ones are clamped instead of overflowing.
    const long long sum = static_cast<long long>(dx) * dx + static_cast<long long>(dy) * dy;
    return IntSqrt(sum > INT_MAX ? INT_MAX : static_cast<int>(sum));
}
