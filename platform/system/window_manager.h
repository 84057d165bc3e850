// Windows, window procedures, per-thread message queues and window timers: the window manager the two
// programs were written against (the default window procedure paints, so it is in gdi.h; message boxes
// are drawn, so they are in message_box.h). Semantics kept:
// - every thread has its queue from the moment it has an id (CreateThread makes it before the thread runs),
//   so a message posted before the thread first reads its queue is kept;
// - a queue yields posted and input messages first, then the quit message, then at most one WM_TIMER per
//   due timer; a late timer fires once and is rescheduled from now (no burst of missed ticks);
// - nothing reaches a window procedure after DestroyWindow (its posted messages and timers go with it);
// - stylus and key input that comes while a message box is up is dropped (it was meant for the box);
// - SendMessageW calls the procedure directly and only on the window's own thread;
// - a window shown (or uncovered) is invalidated, and a WM_PAINT for it comes after the posted messages and
//   the quit message and before the timers, once per invalidation;
// - the stylus goes to the uppermost shown window under it (its client coordinates), moves and the release
//   to the window it went down on; while a modal surface is up, the stylus and the keys go to it alone.
#pragma once

#include <string>

#include "platform/system/handheld_types.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, uintptr_t, DWORD);

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};

// Passed with WM_CREATE in lParam.
struct CREATESTRUCTW {
    void* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr int WHITE_BRUSH = 0;
constexpr int GRAY_BRUSH = 2;

// Message box styles and answers.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

ATOM RegisterClassW(const WNDCLASSW* window_class);
// Sends WM_CREATE before it returns; a procedure answering -1 makes creation fail (null). Sizes given as
// CW_USEDEFAULT take the whole 240x320 screen. A visible top-level window becomes the foreground window.
HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// Sends WM_DESTROY, then drops the window's timers and queued messages. FALSE for a window that is gone.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
// Finds a live window of this process by class and title (a null text matches any).
HWND FindWindowW(LPCWSTR class_name, LPCWSTR title);
// The low two bits of the handle are ignored (callers set the lowest one to bring owned windows along).
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
BOOL ShowWindow(HWND window, int show_command);
BOOL UpdateWindow(HWND window);
// The window's rectangle on the screen. Moving a window with repaint set invalidates it and what it
// uncovered.
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// The high bit is set while the key is down.
short GetKeyState(int virtual_key);
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
inline LPCWSTR MAKEINTRESOURCEW(int id) {
    return reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(id));
}
HGDIOBJ GetStockObject(int object);

BOOL PostMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
BOOL PostThreadMessageW(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam);
void PostQuitMessage(int exit_code);
LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// 0 for WM_QUIT, -1 for a bad window filter, else nonzero. A window filter of null takes every message of
// the thread; first and last 0 take every message number.
BOOL GetMessageW(MSG* msg, HWND window, UINT first, UINT last);
BOOL PeekMessageW(MSG* msg, HWND window, UINT first, UINT last, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);

// Timers of a window; an id already set is restarted with the new period. Returns the id (0 on failure).
uintptr_t SetTimer(HWND window, uintptr_t id, UINT period_ms, TIMERPROC proc);
BOOL KillTimer(HWND window, uintptr_t id);

// For the host (platform.h): input as both backends deliver it, to the foreground window (or the display
// window when none is in front). Stylus moves come only while the stylus is down; coordinates are clamped
// to the window.
enum PenAction { PEN_DOWN, PEN_MOVE, PEN_UP };
void PlatformInjectPen(PenAction action, int x, int y);
void PlatformInjectKey(int virtual_key, bool down);
// A turn of the mouse wheel (WHEEL_DELTA a notch, positive away from the user) as WM_MOUSEWHEEL, to the same
// window keys go to.
void PlatformInjectWheel(int delta);
// Typed characters, one WM_CHAR each, to the same window keys go to.
void PlatformInjectText(const std::wstring& text);
// The program's window losing or gaining the focus.
enum class Focus { LOST, GAINED };
// Focus loss makes no window the foreground window and posts WM_KILLFOCUS; gain restores the display window
// and posts WM_SETFOCUS.
void PlatformInjectFocus(Focus focus);
