// The board view: the program's one game object. It holds the game on its own grid with its own
// copy of the rules, the moves played, the per-square evaluations of practice mode, the three menu settings,
// the drawing tools and the engine worker. It turns taps into moves, plays the engine's answers, decides
// after every change whether the engine has to think, handles the commands of the Game and engine menus, and
// starts, takes back and ends games. Everything here runs on the window thread; the engine worker
// (engine_worker.h) sees only the snapshots the view posts, and its answers reach the view only as
// WM_ENGINE_RESULT messages, so only the window thread ever writes these fields.
//
// For the shell, the whole life of a view:
//
//     case WM_CREATE:   view = new BoardView;                        // after the menu bar exists
//                       view->InitView(instance, window, 240, menu_bar);
//     case WM_DESTROY:  delete view; view = nullptr;                 // joins the worker, stores the settings
//     case WM_COMMAND:  Exit, About, Load, Save are the shell's; any other: view->OnCommand(LOWORD(wParam))
//     otherwise:        if (!view || !view->HandleWindowMessage(message, wParam, lParam)) DefWindowProcW(...)
//
// HandleWindowMessage takes WM_PAINT (PaintView), WM_LBUTTONDOWN (OnTap, coordinates as signed 16-bit
// values), WM_ENGINE_RESULT (OnEngineResult) and the view's own WM_COMMAND ids (OnCommand), and answers
// false for everything else. A box or dialog the shell shows while a game runs is wrapped in a ModalScope:
// while one is up no engine result is played and taps are ignored; when the last one closes, a result that
// was held back is asked for again. Loading a saved game goes through LoadMoves.
#pragma once

#include <cstdint>
#include <string>

#include "othello/engine/core/exchange.h"
#include "othello/handheld/board_grid.h"
#include "othello/handheld/engine_worker.h"
#include "othello/handheld/menu_setting.h"
#include "platform/handheld.h"

struct MoveRecord {
    uint8_t x;  // column 0-7
    uint8_t y;  // row 0-7
    char color; // 'B' or 'W': the side that made the move
};

constexpr int MOVE_LIST_SIZE = 64;

struct MoveList {
    MoveRecord entries[MOVE_LIST_SIZE];
    int count; // 0 to MOVE_LIST_SIZE; a game has at most 60 moves
};

constexpr int PEN_COUNT = 3;

// Three solid pens (light grey, silver, dark grey) for the frame line and the font of the per-square values.
struct DrawingTools {
    HPEN pens[PEN_COUNT];
    HFONT value_font;
};

constexpr int TILE_COUNT = 42;
constexpr int FIRST_TILE_BITMAP = 123; // tile k is bitmap resource 122 + k
constexpr int BOARD_SIZE = 224;

// Commands of the view (the shell handles 1, 40003, 40048, 40049 and 40050).
constexpr int COMMAND_NEW = 40012;
constexpr int COMMAND_PLAYS_BLACK = 40014;
constexpr int COMMAND_PLAYS_WHITE = 40015;
constexpr int COMMAND_OBSERVES = 40016;
constexpr int COMMAND_INACTIVE = 40017;
constexpr int COMMAND_PRACTICE = 40018;
constexpr int COMMAND_FIRST_LEVEL = 40019;
constexpr int COMMAND_DEFAULT_LEVEL = 40023;
constexpr int COMMAND_LAST_LEVEL = 40033;
constexpr int COMMAND_TAKE_BACK = 40037;
constexpr int COMMAND_X_MARKS = 40045;

// The level table: the strength of each command of the Level menu ("10" and "11" share 40028; 40029 has
// no row).
struct LevelRow {
    int command;
    SearchLevel level;
};
// The row of a command, or null when it has none.
const LevelRow* FindLevelRow(int command);

class BoardView {
public:
    // game_over 1 until the first new game; settings not loaded; the drawing tools made; no worker yet.
    BoardView();
    // Deletes the tile bitmaps, stops the worker and waits for its thread, deletes the drawing tools and
    // stores the settings (x_marks, defLevel, defFunc).
    ~BoardView();
    BoardView(const BoardView&) = delete;
    BoardView& operator=(const BoardView&) = delete;

    // ---- Set-up -------------------------------------------------------------------------------------------
    // Once, at WM_CREATE: starts the worker (engine data from engine_data_folder), lays the board out for the
    // width, loads the 42 tiles (false on the first one missing: no game, no taps), loads the three settings
    // from the menu bar's engine menu (menu_bar may be null: the settings are read but clicks change
    // nothing), applies the level and starts the first game.
    bool InitView(HINSTANCE instance, HWND main_window, int width, HWND menu_bar);
    void SetLayout(int width);
    void CreateDrawingTools();

    // ---- Messages and commands (window thread) ------------------------------------------------------------
    // True when the message was the view's (see the top of this file).
    bool HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam);
    // The commands of the Game and Ravik menus and the take-back button; false (nothing done) for others.
    bool OnCommand(int command);
    // A tap at client coordinates: a legal move of the player when the player may move.
    void OnTap(int px, int py);
    // WM_ENGINE_RESULT: plays or shows the answer of the newest open request, drops every other.
    void OnEngineResult(WPARAM wparam, LPARAM lparam);

    // ---- Game ---------------------------------------------------------------------------------------------
    void StartNewGame();
    void TakeBack();
    void ApplyLevel();
    void UpdateEngineWork();
    void ClearEvaluations();
    // CELL_BLACK or CELL_WHITE when the engine plays that colour, else 0.
    int EngineColor() const;
    // Replaces the game by these moves when every one of them plays from the start position (their colours
    // are rewritten by the replay), then asks the engine as the mode wants and repaints; returns false and
    // leaves the game as it was otherwise. A game that the moves end shows "Game Over".
    bool LoadMoves(const MoveList& loaded);
    // The number of leading moves of the list that play from the start position.
    static int PlayableMoves(const MoveList& list);

    // Rules on the view's own grid.
    void SetInitialPosition();
    int FlipDiscs(int x, int y);
    bool SideCanMove() const;
    // Plays (x, y) for the side to move, passes when the other side cannot move, and ends the game when
    // neither can. False, and nothing changed, for a square off the board, an occupied one or one that turns
    // nothing.
    bool PlayMove(int x, int y);
    // Plays a legal move and records it (a refused move is not recorded), then asks the engine and repaints.
    bool MakeMove(int x, int y);
    // Plays the list again from the start position; false at the first move refused (the list is kept).
    bool ReplayMoves();
    void ShowGameOver(int winner);

    // ---- Modal boxes --------------------------------------------------------------------------------------
    void EnterModal();
    void LeaveModal();

    // ---- Fields, read by the board drawing ---------------------------------------------------
    MoveEvaluation evaluations[8][8]; // [x][y], from evaluate-all results
    MoveEvaluation status_evaluation; // of the last best-move answer
    BoardGrid grid;                   // 8 x column + row
    int side_to_move;                 // CELL_BLACK or CELL_WHITE; the winner once the game is over
    uint8_t game_over;                // 1 after the game and until the first new game
    HWND window;
    uint8_t human_may_move;
    int board_origin; // left and top edge of the board drawing, pixels
    int board_size;
    HBITMAP tile_bitmaps[TILE_COUNT]; // null until loaded
    int16_t last_request_id;          // of the newest best-move or evaluate-all request
    MenuSetting function_setting;
    MenuSetting level_setting;
    MenuSetting x_marks_setting;
    MoveList moves;
    DrawingTools tools;
    EngineWorker worker;

    // ---- Guard fields ------------------------------------------------------------------------------------
    uint8_t game_drawn = 0;         // the game ended level (side_to_move then holds CELL_WHITE)
    uint8_t request_open = 0;       // last_request_id still waits for its answer (the position is unchanged)
    int modal_depth = 0;            // boxes and dialogs up
    uint8_t missed_result = 0;      // an answer of the open request came while a box was up
    std::string engine_data_folder; // for the worker's Engine; empty: the program's folder

private:
    void CloseRequest();
};

// Holds the view's modal state for the life of a box or dialog.
class ModalScope {
public:
    explicit ModalScope(BoardView* view) : view_(view) {
        if (view_) view_->EnterModal();
    }
    ~ModalScope() {
        if (view_) view_->LeaveModal();
    }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    BoardView* view_;
};
