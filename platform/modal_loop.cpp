// The modal loop: the surface's window takes the stylus and the keys (the window manager sends them to the
// innermost modal window), and its loop takes only that window's messages, so a posted engine result or a
// tap on the window below waits until the surface is gone. Headless runs have no user to wait for, so an
// idle loop turns to the script and gives up when the script has nothing to say.
#include "modal_loop.h"

#include <map>
#include <mutex>

#include "layer.h"
#include "wide_text.h"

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

ModalControl ControlOf(const std::wstring& text, const RECT& rect, int id, bool checked) {
    return ModalControl{Utf8FromWide(text), rect, id, checked};
}

} // namespace layer
