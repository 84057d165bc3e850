// The window procedure hands the view what is the view's (paint, taps, results, its commands) and keeps
// Exit, About, Load and Save; WM_DESTROY takes the view down before the loop ends, so the view's settings
// are stored and its worker stopped whichever way the program is left.
#include "othello/handheld/app_shell.h"

#include <cassert>
#include <string>

#include "othello/handheld/board_drawing.h"
#include "othello/handheld/fatal_relay.h"
#include "othello/handheld/sgf_game.h"
#include "othello/handheld/view_calls.h"
#include "platform/program_window.h"

// These globals are shared by the window procedure, the dialogs and the message loop;
// instance_handle is set before the window exists because WM_CREATE's CreateMenuBar reads it.
HINSTANCE instance_handle = nullptr;
HWND menu_bar = nullptr;
BoardView* main_view = nullptr;
// Passed on every WM_SETTINGCHANGE to SHHandleWMSettingChange.
SHACTIVATEINFO activate_info = {};

namespace {

// The shell's standard small colour bitmap strip is added to the menu bar as 14 images, each 16 by
// 16.
constexpr int STANDARD_IMAGE_COUNT = 14;
constexpr int STANDARD_IMAGE_SIZE = 16;

// "SGF Files" / "*.SGF", "All Files" / "*.*", each text ended by a zero, the list by an empty text.
constexpr wchar_t SGF_FILTER[] = L"SGF Files\0*.SGF\0All Files\0*.*\0";

// Load and Save both build their dialogs here; the struct points at file, so that buffer must hold
// FILE_NAME_SIZE wide characters and stay alive until the dialog call returns. Filter 1 shows SGF
// files first, and SGF is appended when the user types no extension.
OPENFILENAMEW GameFileDialog(HWND window, wchar_t* file, const wchar_t* title, DWORD flags) {
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window;
    dialog.lpstrFilter = SGF_FILTER;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file;
    dialog.nMaxFile = FILE_NAME_SIZE;
    dialog.lpstrTitle = title;
    dialog.lpstrDefExt = L"SGF";
    dialog.Flags = flags;
    return dialog;
}

} // namespace

// Returns 0 without a loop when no window was made (a copy already running, or creation failed);
// otherwise accelerator keys are turned into WM_COMMAND before normal translation and dispatch.
int RavikWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int show) {
    if (!CreateBoardWindow(instance, show)) return 0;
    HACCEL accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(ACCELERATORS_PROGRAM));
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!TranslateAcceleratorW(message.hwnd, accelerators, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // After WM_QUIT this holds the code given to PostQuitMessage in WM_DESTROY.
    return static_cast<int>(message.wParam);
}

bool CreateBoardWindow(HINSTANCE instance, int show) {
    // 1. The names.
    instance_handle = instance;
    wchar_t class_name[SHELL_TEXT_SIZE] = {};
    wchar_t title[SHELL_TEXT_SIZE] = {};
    LoadStringW(instance, STRING_CLASS_NAME, class_name, SHELL_TEXT_SIZE);
    LoadStringW(instance, STRING_TITLE, title, SHELL_TEXT_SIZE);
    // 2. One copy only: a running one is brought to the front, its owned windows with it.
    if (RaiseRunningCopy(class_name, title)) return false;
    // 3. The window; WM_CREATE makes the menu bar and the view. The engine's fatal errors end the run here.
    InstallFatalRelay();
    RegisterProgramWindowClass(instance, class_name, BoardWindowProc, ICON_PROGRAM, GRAY_BRUSH);
    HWND window = CreateWindowExW(0, class_name, title, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    if (!window) return false;
    // 4. Above the menu bar.
    if (menu_bar) {
        RECT rect;
        GetWindowRect(window, &rect);
        MoveWindow(window, rect.left, rect.top, rect.right, rect.bottom - MENU_BAR_HEIGHT, FALSE);
    }
    // 5. Shown.
    ShowWindow(window, show);
    UpdateWindow(window);
    return true;
}

HWND CreateMenuBar(HWND window) {
    SHMENUBARINFO info{};
    info.cbSize = sizeof info;
    info.hwndParent = window;
    info.nToolBarId = MENU_BAR_DESCRIPTION;
    info.hInstRes = instance_handle;
    // On failure the window has no menu bar and keeps its full height.
    if (!SHCreateMenuBar(&info)) return nullptr;
    CommandBar_AddBitmap(info.hwndMB, HINST_COMMCTRL, IDB_STD_SMALL_COLOR, STANDARD_IMAGE_COUNT,
                         STANDARD_IMAGE_SIZE, STANDARD_IMAGE_SIZE);
    return info.hwndMB;
}

LRESULT BoardWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CREATE:
        menu_bar = CreateMenuBar(window);
        main_view = new BoardView();
        StartView(main_view, instance_handle, window, 240);
        return 0;
    case WM_DESTROY:
        // PostQuitMessage only queues WM_QUIT, so the view is still deleted before the loop ends;
        // nulling main_view makes every later message skip the view.
        if (menu_bar) DestroyWindow(menu_bar), menu_bar = nullptr;
        PostQuitMessage(0);
        if (main_view) {
            delete main_view;
            main_view = nullptr;
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        // BeginPaint and EndPaint run even with no view, so the update region is validated and
        // WM_PAINT is not sent again.
        if (main_view) PaintView(*main_view, dc);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_SETTINGCHANGE:
        SHHandleWMSettingChange(window, wparam, lparam, &activate_info);
        return 0;
    case WM_COMMAND:
        switch (LOWORD(wparam)) {
        case COMMAND_EXIT_ACCELERATOR:
        case COMMAND_EXIT:
            // Default handling of WM_CLOSE destroys the window, which leads to WM_DESTROY and the
            // view's teardown.
            SendMessageW(window, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
            SendMessageW(window, WM_CLOSE, 0, 0);
            break;
        case COMMAND_ABOUT: {
            // If finding, loading or locking the template fails, the pointer stays null and no
            // dialog is shown.
            HRSRC found = FindResourceW(instance_handle, MAKEINTRESOURCEW(DIALOG_ABOUT), RT_DIALOG);
            HGLOBAL loaded = found ? LoadResource(instance_handle, found) : nullptr;
            auto dialog_template = static_cast<LPCDLGTEMPLATEW>(loaded ? LockResource(loaded) : nullptr);
            ModalScope modal(main_view);
            if (dialog_template)
                DialogBoxIndirectParamW(instance_handle, dialog_template, window, AboutDialogProc, 0);
            break;
        }
        case COMMAND_LOAD:
            LoadGameDialog(window);
            break;
        case COMMAND_SAVE:
            SaveGameDialog(window);
            break;
        default:
            if (main_view) ViewCommand(main_view, LOWORD(wparam));
            break;
        }
        return 0;
    case WM_LBUTTONDOWN:
        if (main_view)
            ViewTap(main_view, static_cast<int16_t>(LOWORD(lparam)), static_cast<int16_t>(HIWORD(lparam)));
        return 0;
    case WM_ENGINE_RESULT:
        if (main_view) ViewEngineResult(main_view, wparam, lparam);
        return 0;
    case WM_ENGINE_FATAL:
        EndRunOnRelayedFatal();
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

BOOL AboutDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_INITDIALOG) {
        SHINITDLGINFO info{};
        info.dwMask = SHIDIM_FLAGS;
        info.hDlg = dialog;
        // Shown full screen with a Done button and the input panel lowered.
        info.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
        SHInitDialog(&info);
        return TRUE;
    }
    // Only IDOK, which the Done button sends, closes the dialog.
    if (message == WM_COMMAND && LOWORD(wparam) == IDOK) {
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    return FALSE;
}

void SaveGameDialog(HWND window) {
    // Here the modal scope covers the dialog, the write and any error box; in LoadGameDialog it
    // ends before LoadGame runs.
    ModalScope modal(main_view);
    wchar_t file[FILE_NAME_SIZE] = {};
    OPENFILENAMEW dialog = GameFileDialog(window, file, L"Save Game", OFN_OVERWRITEPROMPT);
    // Nothing is written when the user cancels or the view is gone.
    if (!GetSaveFileNameW(&dialog) || !main_view) return;
    if (!WriteSgfFile(main_view->moves, file)) {
        const std::wstring text = std::wstring(L"Failed to save: ") + file;
        MessageBoxW(window, text.c_str(), L"Error", MB_ICONWARNING);
    }
}

void LoadGameDialog(HWND window) {
    wchar_t file[FILE_NAME_SIZE] = {};
    OPENFILENAMEW dialog =
        GameFileDialog(window, file, L"Load Game", OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY);
    bool chosen;
    {
        ModalScope modal(main_view);
        chosen = GetOpenFileNameW(&dialog);
    }
    // chosen is false when the user cancels, and then nothing is loaded.
    if (chosen && main_view) LoadGame(main_view, file);
}
