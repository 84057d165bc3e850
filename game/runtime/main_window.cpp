// Process-wide window state of the game. QuitGame ends the run itself instead of returning to a caller that
// may have just failed: the shell's loop would end at once anyway, and what it does after the loop (kill the
// timer, close GAPI) is already done or harmless to do again.
#include "game/runtime/main_window.h"

#include "platform/platform.h"

HWND main_window = nullptr;
HINSTANCE game_instance = nullptr;
GXKeyList game_keys = {};

namespace {

uint32_t stopwatch_start = 0;

} // namespace

void StartStopwatch() {
    stopwatch_start = GetTickCount();
}

int StopwatchElapsed() {
    return static_cast<int>(static_cast<uint32_t>(GetTickCount() - stopwatch_start));
}

void QuitGame(int exit_code) {
    GXCloseInput();
    GXCloseDisplay();
    SendMessageW(main_window, WM_CLOSE, 0, 0);
    PlatformEndRun(exit_code);
}
