// Construction and teardown of the view's own resources: the drawing tools, the tile bitmaps and the menu
// settings, which go back to the registry when the view goes (x_marks, defLevel, defFunc, in this order).
#include "board_view.h"

namespace {

constexpr COLORREF PEN_COLOURS[PEN_COUNT] = {RGB(226, 226, 226), RGB(192, 192, 192), RGB(64, 64, 64)};

MoveEvaluation NoEvaluation() {
    MoveEvaluation e{};
    e.kind = KIND_NONE;
    return e;
}

} // namespace

BoardView::BoardView()
    : status_evaluation(NoEvaluation()), grid{}, side_to_move(CELL_BLACK), game_over(1), window(nullptr),
      human_may_move(0), board_origin(0), board_size(BOARD_SIZE), tile_bitmaps{}, last_request_id(0),
      function_setting(L"defFunc"), level_setting(L"defLevel"),
      x_marks_setting(L"x_marks"), moves{}, tools{} {
    for (auto& column : evaluations)
        for (MoveEvaluation& e : column) e = NoEvaluation();
    CreateDrawingTools();
}

BoardView::~BoardView() {
    for (HBITMAP& b : tile_bitmaps)
        if (b) DeleteObject(b), b = nullptr;
    for (HPEN pen : tools.pens) DeleteObject(pen);
    DeleteObject(tools.value_font);
    x_marks_setting.StoreMenuSetting();
    level_setting.StoreMenuSetting();
    function_setting.StoreMenuSetting();
}

void BoardView::SetLayout(int width) {
    board_size = BOARD_SIZE;
    board_origin = (width - BOARD_SIZE) / 2;
}

void BoardView::CreateDrawingTools() {
    for (int i = 0; i < PEN_COUNT; ++i) tools.pens[i] = CreatePen(PS_SOLID, 0, PEN_COLOURS[i]);
    LOGFONTW font{};
    font.lfWidth = 4;
    tools.value_font = CreateFontIndirectW(&font);
}
