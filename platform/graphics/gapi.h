// The game API: direct access to the display's frame memory and the hardware keys. The display here is a
// 240x320 RGB565 DRAM buffer: GXBeginDraw hands out its memory and every GXEndDraw shows it. Opening and
// closing the display or the input again is harmless. While suspended (focus away), GXBeginDraw gives null.
#pragma once

#include <cstdint>

#include "platform/system/handheld_types.h"

struct GXDisplayProperties {
    DWORD cxWidth;
    DWORD cyHeight;
    LONG cbxPitch; // bytes from one pixel of a row to the next
    LONG cbyPitch; // bytes from one row to the next
    LONG cBPP;
    DWORD ffFormat;
};

// Each key: its virtual-key code and where it sits on the device (12 bytes with the padding).
struct GXKeyList {
    short vkUp;
    POINT ptUp;
    short vkDown;
    POINT ptDown;
    short vkLeft;
    POINT ptLeft;
    short vkRight;
    POINT ptRight;
    short vkA;
    POINT ptA;
    short vkB;
    POINT ptB;
    short vkC;
    POINT ptC;
    short vkStart;
    POINT ptStart;
};
static_assert(sizeof(GXKeyList) == 96, "the key list is eight 12-byte entries");

constexpr DWORD GX_FULLSCREEN = 0x01;
constexpr int GX_NORMALKEYS = 0x02;
constexpr int GX_LANDSCAPEKEYS = 0x03;
constexpr DWORD kfLandscape = 0x08;
constexpr DWORD kfPalette = 0x10;
constexpr DWORD kfDirect = 0x20;
constexpr DWORD kfDirect565 = 0x80;

int GXOpenDisplay(HWND window, DWORD flags);
int GXCloseDisplay();
void* GXBeginDraw();
int GXEndDraw();
int GXOpenInput();
int GXCloseInput();
GXDisplayProperties GXGetDisplayProperties();
// The keys of the portrait layout; the landscape layout turns the arrows a quarter to the left.
GXKeyList GXGetDefaultKeys(int options);
int GXSuspend();
int GXResume();
int GXIsDisplayDRAMBuffer();
int GXSetViewport(DWORD top, DWORD height, DWORD reserved1, DWORD reserved2);

// For the host (platform.h). Display memory layout of the headless display, in bytes (default 2 and 480, a
// DRAM buffer). The frame memory is laid out so that every pixel (x, y) at x * x_pitch + y * y_pitch from
// the frame address lies in it.
void PlatformSetDisplayLayout(int x_pitch_bytes, int y_pitch_bytes, bool dram_buffer);
// Pixel (x, y) of the display memory, read through the layout.
uint16_t PlatformDisplayPixel(int x, int y);
// Pixel (x, y) of the frame the last GXEndDraw showed: the viewport's rows as the memory held them then, the
// other rows as shown before (every row until the first GXSetViewport).
uint16_t PlatformShownPixel(int x, int y);
// What the display counted: GXBeginDraw and GXEndDraw calls, frames shown, the last viewport.
struct PlatformDisplayCounters {
    int begin_draw;
    int end_draw;
    int frames_shown;
    int viewport_top;
    int viewport_height;
    bool display_open;
    bool input_open;
    bool suspended;
};
PlatformDisplayCounters PlatformDisplayState();

namespace layer {
// The display closed, unsuspended, with the default layout and no frame shown (PlatformShutdown).
void ResetDisplay();
} // namespace layer
