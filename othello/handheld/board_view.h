// The board view: the program's one game object. It holds the game on its own grid, the moves played, the
// per-square evaluations of practice mode, the three menu settings and the drawing tools. All of it lives
// on the window thread; the board drawing reads it (board_drawing.h).
#pragma once

#include <cstdint>

#include "abort.h"
#include "board_grid.h"
#include "handheld.h"
#include "menu_setting.h"

struct MoveRecord {
    uint8_t x;  // column 0-7
    uint8_t y;  // row 0-7
    char color; // 'B' or 'W': the side that made the move
};

constexpr int MOVE_LIST_SIZE = 64;

struct MoveList {
    MoveRecord entries[MOVE_LIST_SIZE];
    int count;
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

// Commands of the function and level groups and of the marks item.
constexpr int COMMAND_PLAYS_BLACK = 40014;
constexpr int COMMAND_PLAYS_WHITE = 40015;
constexpr int COMMAND_OBSERVES = 40016;
constexpr int COMMAND_INACTIVE = 40017;
constexpr int COMMAND_PRACTICE = 40018;
constexpr int COMMAND_FIRST_LEVEL = 40019;
constexpr int COMMAND_DEFAULT_LEVEL = 40023;
constexpr int COMMAND_LAST_LEVEL = 40033;
constexpr int COMMAND_X_MARKS = 40045;

class BoardView {
public:
    BoardView();
    ~BoardView();
    BoardView(const BoardView&) = delete;
    BoardView& operator=(const BoardView&) = delete;

    void SetLayout(int width);
    void CreateDrawingTools();

    MoveEvaluation evaluations[8][8]; // [x][y]
    MoveEvaluation status_evaluation; // of the last best-move answer
    BoardGrid grid;                   // 8 x column + row
    int side_to_move;                 // CELL_BLACK or CELL_WHITE; the winner once the game is over
    uint8_t game_over;                // 1 after the game and until the first new game
    HWND window;
    uint8_t human_may_move;
    int board_origin; // left and top edge of the board drawing, pixels
    int board_size;
    HBITMAP tile_bitmaps[TILE_COUNT]; // null until loaded
    int16_t last_request_id;
    MenuSetting function_setting;
    MenuSetting level_setting;
    MenuSetting x_marks_setting;
    MoveList moves;
    DrawingTools tools;
};
