// What the shell and the game loader ask of the board view: setting it up in the new window, the commands,
// taps and engine results the window passes on, and taking over a loaded game. They stand between the
// window procedure and the view so that the shell needs nothing of the view beyond these five calls.
#pragma once

#include "othello/handheld/board_view.h"
#include "platform/handheld.h"

// At WM_CREATE: the view takes the window, its tiles, its menu settings from the menu bar, and starts the
// first game. False when the tiles cannot be loaded (the view then takes no taps).
bool StartView(BoardView* view, HINSTANCE instance, HWND window, int width);
// A command that is not the shell's own (New, the function and level groups, Take back, the marks).
void ViewCommand(BoardView* view, int command);
// A tap in the window's client coordinates.
void ViewTap(BoardView* view, int x, int y);
// WM_ENGINE_RESULT.
void ViewEngineResult(BoardView* view, WPARAM wparam, LPARAM lparam);
// Replaces the game in play by moves when all of them play from the start position: the view rebuilds the
// board and the colours, clears the evaluations, lets the engine work and repaints. False, and the game
// in play kept, when some move does not play.
bool TakeLoadedGame(BoardView* view, const MoveList& moves);
