// The view's side of the shell's calls, for a view that has no game controller of its own: the settings
// come from the menu bar, a tap that is a legal move is recorded and the board is rebuilt from the move list
// with the engine's own game replay, and no engine work is asked for.
#include "view_calls.h"

#include <cassert>

#include "app_shell.h"
#include "board.h"
#include "board_drawing.h"
#include "gamedb.h"

namespace {

// The board, the side to move and the end of the game after the view's moves; the colours of the moves
// come from the replay.
bool ReplayList(MoveList* moves, GameReplay* replay) {
    StartGameReplay(replay);
    for (int i = 0; i < moves->count; ++i) {
        MoveRecord& m = moves->entries[i];
        const int mover = ReplaySideCanMove(*replay, replay->side) ? replay->side : 2 - replay->side;
        m.color = mover == SQ_BLACK ? 'B' : 'W';
        if (m.x > 7 || m.y > 7) return false;
        const int played = PlayReplayMove(replay, 10 * (m.y + 1) + m.x + 1);
        if (played != MOVE_PLAYED && played != MOVE_AFTER_PASS) return false;
    }
    return true;
}

bool RebuildFromMoves(BoardView* view) {
    GameReplay replay;
    if (!ReplayList(&view->moves, &replay)) return false;
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) {
            const int cell = replay.cells[10 * (y + 1) + x + 1];
            view->grid[GridIndex(x, y)] = static_cast<int8_t>(cell == SQ_BLACK   ? CELL_BLACK
                                                              : cell == SQ_WHITE ? CELL_WHITE
                                                                                 : CELL_EMPTY);
        }
    view->game_over = ReplayGameOver(replay) ? 1 : 0;
    if (view->game_over)
        view->side_to_move = replay.black > replay.white ? CELL_BLACK : CELL_WHITE;
    else
        view->side_to_move = replay.side == SQ_BLACK ? CELL_BLACK : CELL_WHITE;
    view->human_may_move = view->game_over ? 0 : 1;
    return true;
}

void NewGame(BoardView* view) {
    view->moves.count = 0;
    RebuildFromMoves(view);
}

} // namespace

bool StartView(BoardView* view, HINSTANCE instance, HWND window, int width) {
    view->window = window;
    view->SetLayout(width);
    for (int k = 1; k <= TILE_COUNT; ++k) {
        view->tile_bitmaps[k - 1] = LoadBitmapW(instance, MAKEINTRESOURCEW(FIRST_TILE_BITMAP - 1 + k));
        if (!view->tile_bitmaps[k - 1]) return false;
    }
    HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menu_bar, SHCMBM_GETMENU, 0, 0));
    HMENU engine_menu = menu ? GetSubMenu(menu, 1) : nullptr;
    if (engine_menu) {
        view->function_setting.InitSetting(GetSubMenu(engine_menu, 0), COMMAND_PLAYS_BLACK, COMMAND_PRACTICE,
                                           COMMAND_INACTIVE);
        view->level_setting.InitSetting(GetSubMenu(engine_menu, 1), COMMAND_FIRST_LEVEL, COMMAND_LAST_LEVEL,
                                        COMMAND_DEFAULT_LEVEL);
        view->x_marks_setting.InitSetting(engine_menu, COMMAND_X_MARKS, COMMAND_X_MARKS, 1);
    }
    NewGame(view);
    return true;
}

void ViewCommand(BoardView* view, int command) {
    if (command == 40012) {
        NewGame(view);
    } else if (command >= COMMAND_PLAYS_BLACK && command <= COMMAND_PRACTICE) {
        view->function_setting.ClickSetting(command);
    } else if (command >= COMMAND_FIRST_LEVEL && command <= COMMAND_LAST_LEVEL) {
        view->level_setting.ClickSetting(command);
    } else if (command == COMMAND_X_MARKS) {
        view->x_marks_setting.ClickSetting(command);
    } else {
        return;
    }
    RepaintView(*view, view->window);
}

void ViewTap(BoardView* view, int px, int py) {
    if (!view->human_may_move || px < view->board_origin || py < view->board_origin) return;
    const unsigned x = static_cast<unsigned>(px - view->board_origin - 16) / 24;
    const unsigned y = static_cast<unsigned>(py - view->board_origin - 16) / 24;
    if (x >= 8 || y >= 8 || view->grid[GridIndex(x, y)] != CELL_EMPTY || !CanPlaceDisc(*view, x, y)) return;
    if (view->moves.count >= MOVE_LIST_SIZE) return;
    view->moves.entries[view->moves.count++] =
        MoveRecord{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0};
    const bool played = RebuildFromMoves(view);
    assert(played);
    (void)played;
    RepaintView(*view, view->window);
}

void ViewEngineResult(BoardView*, WPARAM, LPARAM) {}

bool TakeLoadedGame(BoardView* view, const MoveList& moves) {
    MoveList trial = moves;
    GameReplay replay;
    if (!ReplayList(&trial, &replay)) return false;
    view->moves = moves;
    RebuildFromMoves(view);
    RepaintView(*view, view->window);
    if (view->game_over) MessageBoxW(view->window, L"Congratulations!", L"Game Over", MB_OK);
    return true;
}
