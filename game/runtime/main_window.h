// The one game window, the hardware key list, the game timer's id and period, the message-box style of the
// game, a millisecond stopwatch and the one way out, QuitGame.
#pragma once

#include <cstdint>

#include "platform/handheld.h"

extern HWND main_window;
extern HINSTANCE game_instance;
extern GXKeyList game_keys;

constexpr uintptr_t GAME_TIMER_ID = 102;
constexpr UINT GAME_TICK_MS = 30;
// MB_ICONINFORMATION | MB_SETFOREGROUND | MB_TOPMOST: every box of the game.
constexpr UINT GAME_BOX_STYLE = 0x50040;

void StartStopwatch();
// Milliseconds since StartStopwatch, right across the tick counter's wrap.
int StopwatchElapsed();
// Closes GAPI input and display and the main window (the window procedure posts the quit message), then
// ends the run with the exit code (0 for an orderly end, non-zero after a fatal box): no caller runs on
// after QuitGame, so a fatal box followed by QuitGame never returns into code that assumed the failed step
// worked.
[[noreturn]] void QuitGame(int exit_code = 0);
