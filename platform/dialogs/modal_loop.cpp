// The modal loop: the surface's window takes the stylus and the keys (the window manager sends them to the
// innermost modal window), and its loop takes only that window's messages, so a posted engine result or a
// tap on the window below waits until the surface is gone. Headless runs have no user to wait for, so an
// idle loop turns to the script and gives up when the script has nothing to say.
#include "platform/dialogs/modal_loop.h"

#include <map>
#include <mutex>

#include "platform/graphics/gdi.h"
#include "platform/system/backend.h"
#include "platform/system/wide_text.h"
#include "platform/system/window_internals.h"

namespace {

std::mutex states_mutex;
std::map<HWND, void*> states;

} // namespace

namespace layer {

HWND CreateModalWindow(const wchar_t* class_name, WNDPROC procedure, HWND owner, void* state) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = procedure;
    wc.lpszClassName = class_name;
    RegisterClassW(&wc); // fails harmlessly once registered
    if (!owner) owner = GetForegroundWindow();
    HWND window =
        CreateWindowExW(0, class_name, L"", WS_VISIBLE, 0, 0, 240, 320, owner, nullptr, nullptr, state);
    if (window) {
        std::lock_guard<std::mutex> lock(states_mutex);
        states[window] = state;
    }
    return window;
}

void* ModalStateOf(HWND window) {
    std::lock_guard<std::mutex> lock(states_mutex);
    auto it = states.find(window);
    return it == states.end() ? nullptr : it->second;
}

bool RunModalLoop(HWND window, const bool* done, const std::function<ModalSurface()>& describe) {
    PushModalWindow(window);
    bool answered = true;
    while (!*done && IsWindow(window)) {
        MSG m;
        if (PeekMessageW(&m, window, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&m);
            continue;
        }
        if (ActiveBackend().VirtualClock()) {
            if (ModalScript script = CurrentModalScript()) script(describe());
            if (*done || PeekMessageW(&m, window, 0, 0, PM_NOREMOVE)) continue;
            answered = false;
            break;
        }
        if (GetMessageW(&m, window, 0, 0) <= 0) break;
        DispatchMessageW(&m);
    }
    PopModalWindow(window);
    return answered;
}

void DestroyModalWindow(HWND window) {
    DestroyWindow(window);
    std::lock_guard<std::mutex> lock(states_mutex);
    states.erase(window);
}

POINT PointOf(LPARAM lparam) {
    const uintptr_t v = static_cast<uintptr_t>(lparam);
    return POINT{static_cast<short>(LOWORD(v)), static_cast<short>(HIWORD(v))};
}

void DrawOnWindow(HWND window, const std::function<void(HDC)>& draw) {
    HDC dc = GetDC(window);
    if (!dc) return;
    draw(dc);
    ReleaseDC(window, dc);
}

void PaintWindow(HWND window, const std::function<void(HDC)>& draw) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (dc) draw(dc);
    EndPaint(window, &ps);
}

void DrawCaptionedSurface(HDC dc, const wchar_t* title, int title_right) {
    HBRUSH navy = CreateSolidBrush(RGB(0, 0, 128));
    const RECT caption{0, 0, SCREEN_WIDTH, CAPTION_HEIGHT},
        body{0, CAPTION_HEIGHT, SCREEN_WIDTH, SCREEN_HEIGHT};
    FillRect(dc, &caption, navy);
    FillRect(dc, &body, GetStockObject(WHITE_BRUSH));
    DeleteObject(navy);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT r{6, 0, title_right, CAPTION_HEIGHT};
    if (title) DrawTextW(dc, title, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

ModalControl ControlOf(const std::wstring& text, const RECT& rect, int id, ControlMark mark) {
    return ModalControl{Utf8FromWide(text), rect, id, mark == ControlMark::CHECKED};
}

} // namespace layer
