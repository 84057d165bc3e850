// The shell owns only the window and the start; the game's modules are reached through their handlers.
// Whatever ends the run (the quit path, a fatal box, the window closed by the desktop) destroys the window,
// and WM_DESTROY is where the game stops its sound and stores its options, so every way out does both.
#include "game/program/game_shell.h"

#include <new>

#include "game/runtime/library.h"
#include "game/runtime/main_window.h"
#include "game/runtime/screen.h"
#include "game/runtime/sound.h"
#include "game/world/flow/application_flow.h"
#include "game/world/flow/start_up.h"
#include "game/world/rules/enemy_ai.h"
#include "platform/platform.h"
#include "platform/program_window.h"

namespace {

void DeleteProgramFile(const wchar_t* name) {
    wchar_t* path = ProgramFilePathW(name);
    if (path) DeleteFileW(path);
    delete[] path;
}

} // namespace

void StartGameShell(LPWSTR command_line) {
    // 3. Left-overs of an earlier run.
    DeleteProgramFile(L"\\~error.txt");
    DeleteProgramFile(L"\\~dump.txt");
    // 4. The stopwatch.
    StartStopwatch();
    // 5. Memory, then the sound layer and the game.
    MEMORYSTATUS status = {};
    status.dwLength = sizeof status;
    GlobalMemoryStatus(&status);
    if (static_cast<uint32_t>(status.dwAvailPhys) <= MIN_FREE_MEMORY) {
        MessageBoxW(main_window, MEMORY_TEXT, L"Error", GAME_BOX_STYLE);
        QuitGame(0);
    }
    InitSound();
    StartGame(command_line ? command_line : L"");
}

int TessarinWinMain(HINSTANCE instance, HINSTANCE, LPWSTR command_line, int show) {
    // 0. The enemy's record as at program start, and the random numbers seeded from the clock, so every run
    //    draws a sequence of its own (tests and replays, which start the shell themselves, seed their own).
    InitEnemyAi(&mission.enemy_ai);
    // 1-2. The window, or the end when another copy runs.
    game_instance = instance;
    if (!CreateGameWindow(instance, show)) return 0;
    StartGameShell(command_line);
    // 6. The messages, until the quit message.
    MSG message = {};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // 7. Closed down (closing twice is harmless).
    KillTimer(main_window, GAME_TIMER_ID);
    GXCloseInput();
    GXCloseDisplay();
    return static_cast<int>(message.wParam);
}

bool CreateGameWindow(HINSTANCE instance, int show) {
    // 1. One copy: a running one comes to the front with its owned windows.
    if (RaiseRunningCopy(GAME_WINDOW_NAME, GAME_WINDOW_NAME)) return false;
    // 2-4. The window over the whole screen, in front.
    RegisterProgramWindowClass(instance, GAME_WINDOW_NAME, GameWindowProc, GAME_ICON, WHITE_BRUSH);
    main_window = CreateWindowExW(WS_EX_TOPMOST, GAME_WINDOW_NAME, GAME_WINDOW_NAME, WS_VISIBLE, 0, 0,
                                  SCREEN_WIDTH, SCREEN_HEIGHT, nullptr, nullptr, instance, nullptr);
    if (!main_window) return false;
    SetForegroundWindow(main_window);
    ShowWindow(main_window, show);
    UpdateWindow(main_window);
    // 5. GAPI.
    GXOpenDisplay(main_window, GX_FULLSCREEN);
    GXOpenInput();
    // 6-7. The screen, all of it.
    main_screen = new (std::nothrow) Screen();
    if (!main_screen) return false;
    main_screen->SetViewport(0, SCREEN_HEIGHT);
    // 8. The portrait key list.
    game_keys = GXGetDefaultKeys(GX_NORMALKEYS);
    return true;
}

LRESULT GameWindowProc(HWND window, UINT message, WPARAM w_param, LPARAM l_param) {
    switch (message) {
    case WM_KEYDOWN:
        OnKeyDown(window, w_param, l_param);
        return 0;
    case WM_KEYUP:
        OnKeyUp(window, w_param, l_param);
        return 0;
    case WM_LBUTTONDOWN:
        OnPenDown(window, w_param, l_param);
        return 0;
    case WM_LBUTTONUP:
        OnPenUp(window, w_param, l_param);
        return 0;
    case WM_MOUSEMOVE:
        OnPenMove(window, w_param, l_param);
        return 0;
    case WM_TIMER:
        OnTimer(window, w_param, l_param);
        return 0;
    case WM_SETFOCUS:
        GXResume();
        return 0;
    case WM_KILLFOCUS:
        GXSuspend();
        return 0;
    case WM_DESTROY:
        KillTimer(window, GAME_TIMER_ID);
        EndGame();
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, w_param, l_param);
    }
}
