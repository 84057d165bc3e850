// The graphics device interface the Othello program paints with: device contexts of windows and of memory
// bitmaps, pens, brushes, fonts and bitmaps, and the few drawing calls it makes. Everything draws into
// RGB565 pixels: a window's device context draws into the one 240x320 screen surface, clipped to the
// window's rectangle, and the screen is shown whenever a window's context is released (EndPaint,
// ReleaseDC). Text uses the layer's own bitmap font, so every picture is the same on every host.
//
// Kept from the handheld's GDI, since painting code relies on it:
// - rectangles and ellipses exclude their right and bottom edges; a line excludes its end point, so a
//   polyline leaves its last point undrawn;
// - pens of width 0 and 1 draw one pixel; the null pen and the null brush draw nothing;
// - SelectObject answers the object it replaced, so callers can restore it; DeleteObject refuses an
//   object that is still selected into a context, and a stock object (deleting one is harmless);
// - handles are numbers never reused, so a stale handle finds nothing.
#pragma once

#include "platform/system/handheld_types.h"

struct HDC__;
using HDC = HDC__*;
using HPEN = HGDIOBJ;
using HFONT = HGDIOBJ;
using HBITMAP = HGDIOBJ;
using COLORREF = DWORD;

// 0x00BBGGRR.
constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int GetGValue(COLORREF c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int GetBValue(COLORREF c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

struct SIZE {
    LONG cx;
    LONG cy;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

constexpr int LF_FACESIZE = 32;
struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};

// Stock objects (GetStockObject; WHITE_BRUSH and GRAY_BRUSH are declared with the window manager).
constexpr int LTGRAY_BRUSH = 1;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_NULL = 5;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr DWORD SRCCOPY = 0x00CC0020;

// DrawTextW formats.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;

// ExtTextOutW options.
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

// Window device contexts. GetDC's context covers the window's client area; BeginPaint's also erases the
// area to be painted with the class's background brush when that was asked for, and takes the window's
// update region away. Releasing either shows the screen.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
// The default window procedure: WM_CLOSE destroys the window; WM_PAINT paints the class's background
// (BeginPaint and EndPaint), or, for a class without one (a GAPI program's), only takes the update region.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Marks the area (null: the whole client area) for painting; a WM_PAINT follows when the window's thread
// reads its queue with nothing else waiting.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);

// Memory contexts hold a 1x1 bitmap until another is selected.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
// Two faces: a narrow one (3x5 glyphs, 4 pixels a character, 7 a line) for a font asking a width of 1 to
// 4 pixels, and the system face (5x7 glyphs, 6 pixels a character, 12 a line) for every other request.
HFONT CreateFontIndirectW(const LOGFONTW* font);

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x, int source_y,
            DWORD operation);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Polyline(HDC dc, const POINT* points, int count);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
COLORREF GetPixel(HDC dc, int x, int y);

// Draws the text (count -1: up to its terminator) in the rectangle; returns the height of the text drawn.
// DT_SINGLELINE takes line breaks as characters and lets DT_VCENTER and DT_BOTTOM place the line;
// otherwise lines break at line feeds and, with DT_WORDBREAK, between words that would pass the right edge.
// DT_CALCRECT only measures: the rectangle's right and bottom are set to the text's extent.
int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format);
// One line with its top-left corner at (x, y); ETO_OPAQUE fills the rectangle with the background colour
// first, ETO_CLIPPED keeps the text inside it.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const int* spacing);
