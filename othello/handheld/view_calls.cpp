// The shell's calls go straight to the view's controller.
#include "othello/handheld/view_calls.h"

#include <string>

#include "othello/handheld/app_shell.h"
#include "platform/platform.h"

bool StartView(BoardView* view, HINSTANCE instance, HWND window, int width) {
    // The engine's data files lie in the program's folder as the layer knows it.
    std::string folder = PlatformProgramFolder();
    if (folder.empty() || folder.back() != '/') folder += '/';
    view->engine_data_folder = folder;
    return view->InitView(instance, window, width, menu_bar);
}

void ViewCommand(BoardView* view, int command) {
    view->OnCommand(command);
}

void ViewTap(BoardView* view, int x, int y) {
    view->OnTap(x, y);
}

void ViewEngineResult(BoardView* view, WPARAM wparam, LPARAM lparam) {
    view->OnEngineResult(wparam, lparam);
}

bool TakeLoadedGame(BoardView* view, const MoveList& moves) {
    return view->LoadMoves(moves);
}
