// The board drawing reads the view and never changes it. Every text goes through FormatEvaluation into a
// bounded buffer; counts and indices are checked where they come from the view (the move list's count, the
// tile numbers), so a view in any state paints without reading outside its arrays.
#include "othello/handheld/board_drawing.h"

#include <cmath>
#include <cwchar>

namespace {

constexpr COLORREF YELLOW = RGB(255, 255, 0);
constexpr COLORREF GREY = RGB(128, 128, 128);
constexpr int FRAME_CELLS = 10;
constexpr double MAX_SHOWN_VALUE = 999.0; // discs; the engine never reports more than 64

int CellAt(const BoardView& view, int x, int y) {
    return view.grid[GridIndex(x, y)];
}

bool OnBoard(int x, int y) {
    return x >= 0 && x < 8 && y >= 0 && y < 8;
}

// The frame cell's tile and size, rows and columns 0 and 9 being the frame.
int FrameTile(int r, int c) {
    if (r == 0) return c == 0 ? 4 : c == 9 ? 13 : 4 + c;
    if (r == 9) return c == 0 ? 34 : c == 9 ? 22 : 31 - c;
    return c == 0 ? 43 - r : 13 + r;
}

} // namespace

int FormatEvaluation(const MoveEvaluation& evaluation, wchar_t* text) {
    text[0] = 0;
    switch (evaluation.kind) {
    case KIND_MIDGAME: {
        double value = evaluation.value;
        if (!std::isfinite(value)) value = 0.0;
        if (value > MAX_SHOWN_VALUE) value = MAX_SHOWN_VALUE;
        if (value < -MAX_SHOWN_VALUE) value = -MAX_SHOWN_VALUE;
        const int q = static_cast<int>(std::floor(value * 10.0 + 0.5));
        const int magnitude = q < 0 ? -q : q;
        return std::swprintf(text, EVALUATION_TEXT_SIZE, L"%ls%d.%d", q < 0 ? L"-" : L"", magnitude / 10,
                             magnitude % 10);
    }
    case KIND_EXACT:
        return std::swprintf(text, EVALUATION_TEXT_SIZE, L"%d", evaluation.disc_result);
    case KIND_WLD:
        return std::swprintf(text, EVALUATION_TEXT_SIZE, L"%ls",
                             evaluation.disc_result > 0    ? L"Win"
                             : evaluation.disc_result == 0 ? L"Draw"
                                                           : L"Loss");
    case KIND_FORCED:
        return std::swprintf(text, EVALUATION_TEXT_SIZE, L"Forced");
    default:
        return 0;
    }
}

bool CanPlaceDisc(const BoardView& view, int x, int y) {
    const int own = view.side_to_move;
    const int other = CELL_BLACK + CELL_WHITE - own;
    static const int STEPS[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (const auto& step : STEPS) {
        int cx = x + step[0], cy = y + step[1], passed = 0;
        while (OnBoard(cx, cy) && CellAt(view, cx, cy) == other) cx += step[0], cy += step[1], ++passed;
        if (passed > 0 && OnBoard(cx, cy) && CellAt(view, cx, cy) == own) return true;
    }
    return false;
}

int SquareTile(const BoardView& view, int x, int y) {
    const int count = view.moves.count;
    const bool has_last = count > 0 && count <= MOVE_LIST_SIZE;
    const bool last =
        has_last && view.moves.entries[count - 1].x == x && view.moves.entries[count - 1].y == y;
    switch (CellAt(view, x, y)) {
    case CELL_BLACK:
        return last ? TILE_BLACK_LAST : TILE_BLACK;
    case CELL_WHITE:
        return last ? TILE_WHITE_LAST : TILE_WHITE;
    default:
        return CanPlaceDisc(view, x, y) ? TILE_LEGAL : TILE_EMPTY;
    }
}

int CellTile(const BoardView& view, int r, int c, CellSize* size) {
    size->width = c == 0 || c == FRAME_CELLS - 1 ? 16 : 24;
    size->height = r == 0 || r == FRAME_CELLS - 1 ? 16 : 24;
    if (r == 0 || r == FRAME_CELLS - 1 || c == 0 || c == FRAME_CELLS - 1) return FrameTile(r, c);
    return SquareTile(view, c - 1, r - 1);
}

CellSize DrawCell(const BoardView& view, HDC dc, int c, int r, int left, int top, HDC tiles) {
    // 1. The tile.
    CellSize size;
    int tile = CellTile(view, r, c, &size);
    const bool square = r > 0 && r < FRAME_CELLS - 1 && c > 0 && c < FRAME_CELLS - 1;
    const int x = c - 1, y = r - 1;
    // 2. Practice mode shows a legal square's value, once there is one, on the plain square.
    const bool value = square && view.function_setting.current == COMMAND_PRACTICE && tile == TILE_LEGAL &&
                       view.evaluations[x][y].kind != KIND_NONE;
    if (value) tile = TILE_EMPTY;
    // 3. Without the marks a legal square looks like any empty one.
    if (tile == TILE_LEGAL && view.x_marks_setting.current == 0) tile = TILE_EMPTY;
    // 4. The bitmap, then the value over it.
    HBITMAP bitmap = tile >= 1 && tile <= TILE_COUNT ? view.tile_bitmaps[tile - 1] : nullptr;
    if (bitmap) {
        HDC memory = tiles ? tiles : CreateCompatibleDC(dc);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(dc, left, top, size.width, size.height, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previous);
        if (!tiles) DeleteDC(memory);
    }
    if (value) DrawSquareValue(view, dc, x, y, RECT{left, top, left + size.width, top + size.height});
    return size;
}

void DrawSquareValue(const BoardView& view, HDC dc, int x, int y, const RECT& rect) {
    wchar_t text[EVALUATION_TEXT_SIZE];
    if (FormatEvaluation(view.evaluations[x][y], text) == 0) std::wcscpy(text, L"?");
    SetTextColor(dc, YELLOW);
    const int mode = SetBkMode(dc, TRANSPARENT);
    HGDIOBJ font = SelectObject(dc, view.tools.value_font);
    RECT r = rect;
    DrawTextW(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    SelectObject(dc, font);
    SetBkMode(dc, mode);
}

void DrawCountText(HDC dc, int count, int x, int y) {
    wchar_t text[EVALUATION_TEXT_SIZE];
    std::swprintf(text, EVALUATION_TEXT_SIZE, L"%d  ", count);
    RECT r{x, y, x + 1, y + 1};
    DrawTextW(dc, text, -1, &r, DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
}

void DrawDiscCounts(const BoardView& view, HDC dc, int bottom) {
    // 1.-2. The two discs: the side to move (the winner once the game is over) in its colour, the other grey;
    // after a drawn game both in their colours (a level game is no one's win).
    const bool drawn = view.game_over && view.game_drawn;
    const bool black_moves = view.side_to_move == CELL_BLACK;
    HGDIOBJ brush = SelectObject(dc, GetStockObject(black_moves || drawn ? BLACK_BRUSH : GRAY_BRUSH));
    HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Ellipse(dc, 10, bottom + 10, 25, bottom + 25);
    SelectObject(dc, GetStockObject(WHITE_PEN));
    SelectObject(dc, GetStockObject(black_moves && !drawn ? GRAY_BRUSH : WHITE_BRUSH));
    Ellipse(dc, 60, bottom + 10, 75, bottom + 25);
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    // 3. The counts beside them.
    int black = 0, white = 0;
    for (int8_t cell : view.grid) black += cell == CELL_BLACK, white += cell == CELL_WHITE;
    SetTextColor(dc, YELLOW);
    SetBkColor(dc, GREY);
    SetBkMode(dc, OPAQUE);
    DrawCountText(dc, black, 30, bottom + 10);
    DrawCountText(dc, white, 80, bottom + 10);
}

void DrawBoardFrame(const BoardView& view, HDC dc) {
    const int o = view.board_origin, s = view.board_size;
    const POINT lines[4][3] = {
        {{o - 2, o + s + 2}, {o - 2, o - 2}, {o + s + 2, o - 2}},         // outer left and top
        {{o - 1, o + s + 1}, {o - 1, o - 1}, {o + s + 1, o - 1}},         // inner left and top
        {{o - 1, o + s + 1}, {o + s + 1, o + s + 1}, {o + s + 1, o - 1}}, // inner bottom and right
        {{o - 2, o + s + 2}, {o + s + 2, o + s + 2}, {o + s + 2, o - 2}}, // outer bottom and right
    };
    const HGDIOBJ pens[4] = {view.tools.pens[0], view.tools.pens[1], view.tools.pens[2],
                             GetStockObject(BLACK_PEN)};
    HGDIOBJ previous = SelectObject(dc, pens[0]);
    for (int i = 0; i < 4; ++i) {
        SelectObject(dc, pens[i]);
        Polyline(dc, lines[i], 3);
    }
    SelectObject(dc, previous);
}

void DrawStatusLine(const BoardView& view, HDC dc, int bottom) {
    wchar_t value[EVALUATION_TEXT_SIZE];
    FormatEvaluation(view.status_evaluation, value);
    wchar_t text[EVALUATION_TEXT_SIZE + 8];
    std::swprintf(text, EVALUATION_TEXT_SIZE + 8, L"       %ls", value);
    SetTextColor(dc, YELLOW);
    SetBkColor(dc, GREY);
    SetBkMode(dc, OPAQUE);
    const int s = view.board_size;
    RECT r{s, bottom + 10, s + 1, bottom + 11};
    DrawTextW(dc, text, -1, &r, DT_NOCLIP | DT_SINGLELINE | DT_RIGHT);
}

void PaintView(const BoardView& view, HDC dc) {
    // 1. One memory context for the tiles.
    HDC tiles = CreateCompatibleDC(dc);
    // 2. The cells, row by row from the top, each row from the left.
    int top = view.board_origin;
    for (int r = 0; r < FRAME_CELLS; ++r) {
        int left = view.board_origin, height = 0;
        for (int c = 0; c < FRAME_CELLS; ++c) {
            const CellSize size = DrawCell(view, dc, c, r, left, top, tiles);
            left += size.width * view.board_size / BOARD_SIZE;
            height = size.height;
        }
        top += height * view.board_size / BOARD_SIZE;
    }
    // 3. Counts, frame line and status below and around the board.
    DeleteDC(tiles);
    const int bottom = view.board_origin + view.board_size;
    DrawDiscCounts(view, dc, bottom);
    DrawBoardFrame(view, dc);
    DrawStatusLine(view, dc, bottom);
}

void RepaintView(const BoardView& view, HWND window) {
    HDC dc = GetDC(window);
    if (!dc) return;
    PaintView(view, dc);
    ReleaseDC(window, dc);
}
