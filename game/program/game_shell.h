// The game program's entry and its only window: a topmost 240x320 window over the display, GAPI for the
// frame buffer and the keys, the one Screen, the memory check, the sound layer, and then the game's
// StartGame; from there on everything runs from window messages, which the window procedure hands to the
// game's handlers.
#pragma once

#include <cstdint>

#include "platform/handheld.h"

constexpr wchar_t GAME_WINDOW_NAME[] = L"Tessarin"; // class and title
constexpr uint32_t MIN_FREE_MEMORY = 8500000;       // at or below: the start is refused
constexpr int GAME_ICON = 101;
constexpr wchar_t MEMORY_TEXT[] =
    L"Not enough program memory, please free up about 8.5 megabytes and try again";

// Runs the game to its end, from the enemy's start record and a random seed from the clock; the exit code.
int TessarinWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR command_line, int show);
// True when a new window and the Screen exist; false when another window of the game runs (brought to the
// front) or creation failed.
bool CreateGameWindow(HINSTANCE instance, int show);
LRESULT GameWindowProc(HWND window, UINT message, WPARAM w_param, LPARAM l_param);
// The start after the window: the left-over error files go, the stopwatch starts, and either the memory
// box ends the run or the sound layer and the game start. For tests that run the loop themselves.
void StartGameShell(LPWSTR command_line);
