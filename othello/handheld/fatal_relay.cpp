// The fatal-error relay between the worker and the window thread. The worker's side keeps the first text
// under a mutex and posts one message; the window's side takes the text and ends the run. A relaying worker
// never returns into the engine (FatalError does not return): it sleeps until the process ends.
#include "othello/handheld/fatal_relay.h"

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>

#include "othello/engine/core/fatal.h"
#include "platform/platform.h"
#include "platform/system/wide_text.h"

namespace {

std::mutex relay_mutex;
std::string relayed_text;
std::atomic<bool> relayed{false};
thread_local HWND relay_window = nullptr;

[[noreturn]] void ShowFatalBoxAndEnd(const std::string& text) {
    MessageBoxW(nullptr, WideFromUtf8(text).c_str(), L"Fatal Error", MB_OK);
    PlatformEndRun(1);
}

void FatalBox(const char* message) {
    const std::string text = message;
    if (relay_window) {
        {
            std::lock_guard<std::mutex> lock(relay_mutex);
            if (!relayed.load()) relayed_text = text;
            relayed.store(true);
        }
        if (PostMessageW(relay_window, WM_ENGINE_FATAL, 0, 0))
            for (;;) pause(); // the window thread ends the run
    }
    ShowFatalBoxAndEnd(text);
}

} // namespace

void InstallFatalRelay() {
    SetFatalBoxHook(&FatalBox);
}

void RelayFatalErrorsTo(HWND window) {
    relay_window = window;
}

void EndRunOnRelayedFatal() {
    if (!relayed.load()) return;
    std::string text;
    {
        std::lock_guard<std::mutex> lock(relay_mutex);
        text = relayed_text;
    }
    ShowFatalBoxAndEnd(text);
}
