// The programs' message loop as the tests run it, in one place: what waits in this thread's queue is taken
// and dispatched without waiting for more, so a test decides when time passes (the virtual clock) and
// when the queue is read. The quit message ends a pump and stays taken, as it ends the programs' loops.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/menus/accelerators.h"
#include "platform/system/window_manager.h"

namespace message_pump {

// Takes the next waiting message and dispatches it (through the accelerator table and TranslateMessage
// when one is given, as the Othello program's loop does); false when none waits or it was the quit
// message (then *quit is set).
inline bool DispatchOne(HACCEL accelerators = nullptr, bool* quit = nullptr) {
    MSG m;
    if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) return false;
    if (m.message == WM_QUIT) {
        if (quit) *quit = true;
        return false;
    }
    if (accelerators == nullptr) {
        DispatchMessageW(&m);
    } else if (!TranslateAcceleratorW(m.hwnd, accelerators, &m)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return true;
}

// Dispatches every waiting message until the queue is empty, the quit message comes or stop() holds
// (asked before each message); false once the quit message was taken.
inline bool DispatchWaiting(const std::function<bool()>& stop = nullptr, HACCEL accelerators = nullptr) {
    bool quit = false;
    while (!(stop && stop()) && DispatchOne(accelerators, &quit)) {
    }
    return !quit;
}

// Dispatches messages as they come until done() holds; false when timeout_ms of real time pass first
// (for tests whose answers come from other threads).
inline bool DispatchUntil(const std::function<bool()>& done, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
        if (DispatchOne()) continue;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace message_pump
