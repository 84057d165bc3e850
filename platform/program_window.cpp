// The programs' main window class and their one running copy, over the window manager.
#include "platform/program_window.h"

#include <cstdint>

// Loads the icon from the program's resources by number and uses a stock object index as the
// background brush. Returns 0 when RegisterClassW fails.
ATOM RegisterProgramWindowClass(HINSTANCE instance, LPCWSTR class_name, WNDPROC procedure, int icon,
                                int background_brush) {
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(icon));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(background_brush));
    wc.lpszClassName = class_name;
    return RegisterClassW(&wc);
}

// Finds the window by exact class and title. The handle passed to SetForegroundWindow has its low
// bit set. Returns false, bringing nothing forward, when no such window exists.
bool RaiseRunningCopy(LPCWSTR class_name, LPCWSTR title) {
    HWND running = FindWindowW(class_name, title);
    if (!running) return false;
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(running) | 1));
    return true;
}
