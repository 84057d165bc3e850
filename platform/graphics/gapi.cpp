// The display behind the game API. Its memory follows a layout (pitches in bytes) so tests can stand in for
// the handhelds whose displays are padded, turned or mirrored; by default it is 240x320 packed rows, a DRAM
// buffer shown on every GXEndDraw. Showing a frame reads the memory back through the layout into the one
// shown frame of packed rows the display keeps, and only the rows of the viewport, as a handheld refreshes
// only those: the game narrows the viewport to a single row while its terrain pre-render presents after every
// world row, so a present stays as cheap as the rows it changes. Rows of a packed layout are copied whole.
#include "platform/graphics/gapi.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/system/backend.h"

namespace {

constexpr int W = 240;
constexpr int H = 320;

struct Display {
    std::mutex mutex;
    bool open = false;
    bool input_open = false;
    bool suspended = false;
    int x_pitch = 1; // in pixels
    int y_pitch = W;
    bool dram = true;
    std::vector<uint16_t> memory;
    ptrdiff_t origin = 0;      // index of pixel (0, 0)
    bool viewport_set = false; // until GXSetViewport, every row is shown
    PlatformDisplayCounters counters{};
    // The frame last shown, rows packed; its own lock, which GXEndDraw holds while the backend shows it.
    std::mutex shown_mutex;
    std::vector<uint16_t> shown; // made at the first GXEndDraw
};

Display& display = *new Display;

void LayOutLocked(int x_pitch_bytes, int y_pitch_bytes, bool dram) {
    display.x_pitch = x_pitch_bytes / 2;
    display.y_pitch = y_pitch_bytes / 2;
    display.dram = dram;
    ptrdiff_t lo = 0, hi = 0;
    for (int x : {0, W - 1})
        for (int y : {0, H - 1}) {
            const ptrdiff_t off =
                static_cast<ptrdiff_t>(x) * display.x_pitch + static_cast<ptrdiff_t>(y) * display.y_pitch;
            if (off < lo) lo = off;
            if (off > hi) hi = off;
        }
    display.memory.assign(static_cast<size_t>(hi - lo + 1), 0);
    display.origin = -lo;
}

uint16_t PixelLocked(int x, int y) {
    const ptrdiff_t off =
        static_cast<ptrdiff_t>(x) * display.x_pitch + static_cast<ptrdiff_t>(y) * display.y_pitch;
    return display.memory[static_cast<size_t>(display.origin + off)];
}

// Opening, closing, suspending and resuming only set a flag, so doing one twice is harmless.
int SetFlag(bool Display::*flag, bool value) {
    std::lock_guard<std::mutex> lock(display.mutex);
    display.*flag = value;
    return 1;
}

struct InitialLayout {
    InitialLayout() { LayOutLocked(2, 2 * W, true); }
} initial_layout;

} // namespace

namespace layer {

void ResetDisplay() {
    std::lock_guard<std::mutex> shown_lock(display.shown_mutex);
    std::lock_guard<std::mutex> lock(display.mutex);
    display.open = display.input_open = display.suspended = false;
    display.viewport_set = false;
    display.shown.clear();
    display.counters = PlatformDisplayCounters{};
    LayOutLocked(2, 2 * W, true);
}

} // namespace layer

int GXOpenDisplay(HWND, DWORD) {
    return SetFlag(&Display::open, true);
}

int GXCloseDisplay() {
    return SetFlag(&Display::open, false);
}

void* GXBeginDraw() {
    std::lock_guard<std::mutex> lock(display.mutex);
    ++display.counters.begin_draw;
    if (!display.open || display.suspended) return nullptr;
    return display.memory.data() + display.origin;
}

int GXEndDraw() {
    std::lock_guard<std::mutex> shown_lock(display.shown_mutex);
    {
        std::lock_guard<std::mutex> lock(display.mutex);
        ++display.counters.end_draw;
        if (!display.open || display.suspended) return 0;
        ++display.counters.frames_shown;
        if (display.shown.empty()) display.shown.assign(static_cast<size_t>(W) * H, 0);
        int first = 0, last = H; // rows [first, last)
        if (display.viewport_set) {
            first = std::clamp(display.counters.viewport_top, 0, H);
            last = first + std::clamp(display.counters.viewport_height, 0, H - first);
        }
        for (int y = first; y < last; ++y) {
            uint16_t* row = display.shown.data() + static_cast<size_t>(y) * W;
            const uint16_t* from =
                display.memory.data() + display.origin + static_cast<ptrdiff_t>(y) * display.y_pitch;
            if (display.x_pitch == 1) {
                std::memcpy(row, from, W * sizeof *row);
            } else {
                for (int x = 0; x < W; ++x) row[x] = from[static_cast<ptrdiff_t>(x) * display.x_pitch];
            }
        }
    }
    layer::ActiveBackend().ShowFrame(display.shown.data());
    return 1;
}

int GXOpenInput() {
    return SetFlag(&Display::input_open, true);
}

int GXCloseInput() {
    return SetFlag(&Display::input_open, false);
}

GXDisplayProperties GXGetDisplayProperties() {
    std::lock_guard<std::mutex> lock(display.mutex);
    return GXDisplayProperties{W, H, display.x_pitch * 2, display.y_pitch * 2, 16, kfDirect | kfDirect565};
}

GXKeyList GXGetDefaultKeys(int options) {
    // Where the keys sit on the case is unknown here; the points are left at 0.
    GXKeyList keys{};
    keys.vkUp = VK_UP;
    keys.vkDown = VK_DOWN;
    keys.vkLeft = VK_LEFT;
    keys.vkRight = VK_RIGHT;
    if (options == GX_LANDSCAPEKEYS) {
        keys.vkUp = VK_RIGHT;
        keys.vkDown = VK_LEFT;
        keys.vkLeft = VK_UP;
        keys.vkRight = VK_DOWN;
    }
    keys.vkA = VK_APP1;
    keys.vkB = VK_APP2;
    keys.vkC = VK_APP3;
    keys.vkStart = VK_APP4;
    return keys;
}

int GXSuspend() {
    return SetFlag(&Display::suspended, true);
}

int GXResume() {
    return SetFlag(&Display::suspended, false);
}

int GXIsDisplayDRAMBuffer() {
    std::lock_guard<std::mutex> lock(display.mutex);
    return display.dram ? 1 : 0;
}

int GXSetViewport(DWORD top, DWORD height, DWORD, DWORD) {
    std::lock_guard<std::mutex> lock(display.mutex);
    display.counters.viewport_top = static_cast<int>(top);
    display.counters.viewport_height = static_cast<int>(height);
    display.viewport_set = true;
    return 1;
}

void PlatformSetDisplayLayout(int x_pitch_bytes, int y_pitch_bytes, bool dram_buffer) {
    std::lock_guard<std::mutex> lock(display.mutex);
    LayOutLocked(x_pitch_bytes, y_pitch_bytes, dram_buffer);
}

uint16_t PlatformDisplayPixel(int x, int y) {
    if (x < 0 || x >= W || y < 0 || y >= H) return 0;
    std::lock_guard<std::mutex> lock(display.mutex);
    return PixelLocked(x, y);
}

uint16_t PlatformShownPixel(int x, int y) {
    if (x < 0 || x >= W || y < 0 || y >= H) return 0;
    std::lock_guard<std::mutex> lock(display.shown_mutex);
    return display.shown.empty() ? 0 : display.shown[static_cast<size_t>(y) * W + x];
}

PlatformDisplayCounters PlatformDisplayState() {
    std::lock_guard<std::mutex> lock(display.mutex);
    PlatformDisplayCounters c = display.counters;
    c.display_open = display.open;
    c.input_open = display.input_open;
    c.suspended = display.suspended;
    return c;
}
