// Drawing primitives. Each pixel is clipped on its own, so callers may draw partly or wholly off screen;
// runs are limited to their visible part first (the same pixels, without walking the invisible ones), and
// line arithmetic is done in 64 bits so far-off end points cannot overflow.
#include <cstdint>

#include "game/runtime/screen.h"

void Screen::PutPixel(int x, int y, int colour) {
    if (Visible(x, y)) back_buffer[y * SCREEN_WIDTH + x] = static_cast<uint16_t>(colour);
}

void Screen::BlendPixel(int x, int y, int colour) {
    if (!Visible(x, y)) return;
    uint16_t& p = back_buffer[y * SCREEN_WIDTH + x];
    p = static_cast<uint16_t>(((p >> 1) & HALF_BLEND_MASK) +
                              ((static_cast<uint16_t>(colour) >> 1) & HALF_BLEND_MASK));
}

void Screen::DrawHLine(int x, int y, int length, int colour) {
    if (length <= 0 || y < view_first_row || y >= view_first_row + view_rows) return;
    const int64_t first = x < 0 ? 0 : x;
    const int64_t end = static_cast<int64_t>(x) + length; // one past the last
    for (int64_t i = first; i < end && i < SCREEN_WIDTH; ++i)
        back_buffer[y * SCREEN_WIDTH + i] = static_cast<uint16_t>(colour);
}

void Screen::DrawVLine(int x, int y, int length, int colour) {
    if (length <= 0 || x < 0 || x >= SCREEN_WIDTH) return;
    const int64_t first = y < view_first_row ? view_first_row : y;
    const int64_t end = static_cast<int64_t>(y) + length;
    for (int64_t i = first; i < end && i < view_first_row + view_rows; ++i)
        back_buffer[i * SCREEN_WIDTH + x] = static_cast<uint16_t>(colour);
}

void Screen::DrawRect(int x0, int y0, int x1, int y1, int colour) {
    DrawHLine(x0, y0, x1 - x0, colour);
    DrawVLine(x0, y0, y1 - y0, colour);
    DrawHLine(x0, y1, x1 - x0 + 1, colour);
    DrawVLine(x1, y0, y1 - y0 + 1, colour);
}

template <typename Plot> void Screen::Line(int x0, int y0, int x1, int y1, Plot plot) {
    const int64_t dx = x1 > x0 ? int64_t{x1} - x0 : int64_t{x0} - x1;
    const int64_t dy = y1 > y0 ? int64_t{y1} - y0 : int64_t{y0} - y1;
    if (dx < dy) {
        // 1. Steep: step in y from the end with the smaller y.
        int64_t x = x0, y = y0, x_end = x1, y_end = y1;
        if (y1 < y0) x = x1, y = y1, x_end = x0, y_end = y0;
        const int64_t s = x_end > x ? 1 : -1;
        int64_t e = 2 * dx - dy;
        plot(x, y);
        while (y < y_end) {
            if (e >= 0)
                x += s, e += 2 * (dx - dy);
            else
                e += 2 * dx;
            ++y;
            plot(x, y);
        }
    } else {
        // 2. Flat: step in x from the end with the smaller x.
        int64_t x = x0, y = y0, x_end = x1, y_end = y1;
        if (x1 < x0) x = x1, y = y1, x_end = x0, y_end = y0;
        const int64_t s = y_end > y ? 1 : -1;
        int64_t e = 2 * dy - dx;
        plot(x, y);
        while (x < x_end) {
            ++x;
            if (e >= 0)
                y += s, e += 2 * (dy - dx);
            else
                e += 2 * dy;
            plot(x, y);
        }
    }
}

void Screen::DrawLine(int x0, int y0, int x1, int y1, int colour) {
    Line(x0, y0, x1, y1, [&](int64_t x, int64_t y) {
        if (x >= 0 && x < SCREEN_WIDTH && y >= view_first_row && y < view_first_row + view_rows)
            back_buffer[y * SCREEN_WIDTH + x] = static_cast<uint16_t>(colour);
    });
}

void Screen::DrawBlendLine(int x0, int y0, int x1, int y1, int colour) {
    Line(x0, y0, x1, y1, [&](int64_t x, int64_t y) {
        if (x >= 0 && x < SCREEN_WIDTH && y >= view_first_row && y < view_first_row + view_rows)
            BlendPixel(static_cast<int>(x), static_cast<int>(y), colour);
    });
}

void Screen::Clear() {
    for (uint16_t& p : back_buffer) p = 0;
}

void Screen::Fill(int colour) {
    for (uint16_t& p : back_buffer) p = static_cast<uint16_t>(colour);
}
