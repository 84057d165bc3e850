// The program's entry and its one window: a second copy only brings the first to the front; the window
// gets the Pocket PC menu bar, routes its messages to the board view and runs the message loop with the
// program's accelerators. The shell's own commands are Exit, About and the Load and Save file dialogs;
// every other command goes to the view.
#pragma once

#include "othello/handheld/board_view.h"
#include "platform/handheld.h"

// Globals of the window thread.
extern HINSTANCE instance_handle;
extern HWND menu_bar;
extern BoardView* main_view; // from WM_CREATE to WM_DESTROY
extern SHACTIVATEINFO activate_info;

// Commands the shell handles itself.
constexpr int COMMAND_EXIT_ACCELERATOR = 1;
constexpr int COMMAND_ABOUT = 40003;
constexpr int COMMAND_EXIT = 40048;
constexpr int COMMAND_LOAD = 40049;
constexpr int COMMAND_SAVE = 40050;

constexpr int STRING_TITLE = 1;
constexpr int STRING_CLASS_NAME = 3;
constexpr int ICON_PROGRAM = 101;
constexpr int MENU_BAR_DESCRIPTION = 102;
constexpr int DIALOG_ABOUT = 103;
constexpr int ACCELERATORS_PROGRAM = 3;
constexpr int SHELL_TEXT_SIZE = 100;
// Room for the longest answer the file chooser gives (its folder, a typed name of up to 255 characters and
// the extension), so a name too long for the disk still reaches the save and is reported as a failure.
constexpr int FILE_NAME_SIZE = 1024;

// Creates the window and runs the loop; returns the quit message's code, 0 when no window was made.
int RavikWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR command_line, int show);
// False when a window of the program exists already (it is brought to the front) or creation fails.
bool CreateBoardWindow(HINSTANCE instance, int show);
HWND CreateMenuBar(HWND window);
LRESULT BoardWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
BOOL AboutDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
void SaveGameDialog(HWND window);
void LoadGameDialog(HWND window);
