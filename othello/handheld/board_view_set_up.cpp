// Construction, set-up and teardown of the board view: the drawing tools, the tile bitmaps, the menu settings
// (back to the registry when the view goes: x_marks, defLevel, defFunc, in this order), the level table and
// the engine worker, which is stopped and joined before anything it could reach is freed.
#include "othello/handheld/board_view.h"

#include "othello/handheld/board_drawing.h"

namespace {

constexpr COLORREF PEN_COLOURS[PEN_COUNT] = {RGB(226, 226, 226), RGB(192, 192, 192), RGB(64, 64, 64)};

MoveEvaluation NoEvaluation() {
    MoveEvaluation e{};
    e.kind = KIND_NONE;
    return e;
}

constexpr LevelRow LEVEL_TABLE[] = {
    {40019, {1, 1, 1, 0}},    {40020, {2, 2, 2, 0}},    {40021, {3, 3, 3, 0}},    {40022, {4, 4, 4, 1}},
    {40023, {4, 12, 12, 1}},  {40024, {6, 6, 6, 1}},    {40025, {6, 14, 16, 1}},  {40026, {8, 16, 18, 1}},
    {40027, {12, 18, 20, 1}}, {40028, {16, 20, 22, 1}}, {40030, {20, 22, 24, 1}}, {40031, {24, 26, 28, 1}},
    {40032, {8, 0, 60, 1}},   {40033, {8, 60, 0, 1}},
};

} // namespace

const LevelRow* FindLevelRow(int command) {
    for (const LevelRow& row : LEVEL_TABLE)
        if (row.command == command) return &row;
    return nullptr;
}

BoardView::BoardView()
    : status_evaluation(NoEvaluation()), grid{}, side_to_move(CELL_BLACK), game_over(1), window(nullptr),
      human_may_move(0), board_origin(0), board_size(BOARD_SIZE), tile_bitmaps{}, last_request_id(0),
      function_setting(L"defFunc"), level_setting(L"defLevel"),
      x_marks_setting(L"x_marks"), moves{}, tools{} {
    ClearEvaluations();
    CreateDrawingTools();
}

BoardView::~BoardView() {
    for (HBITMAP& b : tile_bitmaps)
        if (b) DeleteObject(b), b = nullptr;
    // The worker's thread ends before the view it answers goes.
    worker.StopWorker();
    for (HPEN pen : tools.pens) DeleteObject(pen);
    DeleteObject(tools.value_font);
    x_marks_setting.StoreMenuSetting();
    level_setting.StoreMenuSetting();
    function_setting.StoreMenuSetting();
}

bool BoardView::InitView(HINSTANCE instance, HWND main_window, int width, HWND menu_bar) {
    // 1. The worker before anything posts a request.
    worker.StartWorker(main_window, engine_data_folder);
    window = main_window;
    SetLayout(width);
    // 2. The tiles.
    for (int k = 1; k <= TILE_COUNT; ++k) {
        tile_bitmaps[k - 1] = LoadBitmapW(instance, MAKEINTRESOURCEW(FIRST_TILE_BITMAP - 1 + k));
        if (!tile_bitmaps[k - 1]) return false;
    }
    // 3. The settings from the engine menu: Function and Level are its submenus 0 and 1, the marks item is
    // in the popup itself.
    HMENU menu = menu_bar ? reinterpret_cast<HMENU>(SendMessageW(menu_bar, SHCMBM_GETMENU, 0, 0)) : nullptr;
    HMENU engine_menu = menu ? GetSubMenu(menu, 1) : nullptr;
    function_setting.InitSetting(engine_menu ? GetSubMenu(engine_menu, 0) : nullptr, COMMAND_PLAYS_BLACK,
                                 COMMAND_PRACTICE, COMMAND_INACTIVE);
    level_setting.InitSetting(engine_menu ? GetSubMenu(engine_menu, 1) : nullptr, COMMAND_FIRST_LEVEL,
                              COMMAND_LAST_LEVEL, COMMAND_DEFAULT_LEVEL);
    x_marks_setting.InitSetting(engine_menu, COMMAND_X_MARKS, COMMAND_X_MARKS, 1);
    // 4. The level and the first game.
    ApplyLevel();
    StartNewGame();
    UpdateEngineWork();
    return true;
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

void BoardView::ApplyLevel() {
    // A level without a row (a stored value in the gap at 40029, or one never loaded) falls back to
    // the default level, and the menu ticks that one.
    const LevelRow* row = FindLevelRow(level_setting.current);
    if (!row) {
        row = FindLevelRow(COMMAND_DEFAULT_LEVEL);
        if (level_setting.menu && level_setting.current > 0)
            CheckMenuItem(level_setting.menu, static_cast<UINT>(level_setting.current),
                          MF_BYCOMMAND | MF_UNCHECKED);
        level_setting.current = COMMAND_DEFAULT_LEVEL;
        if (level_setting.menu)
            CheckMenuItem(level_setting.menu, static_cast<UINT>(COMMAND_DEFAULT_LEVEL),
                          MF_BYCOMMAND | MF_CHECKED);
    }
    worker.StoreLevel(row->level.midgame_depth, row->level.exact_empties, row->level.wld_empties,
                      row->level.use_book);
    const int mode = function_setting.current;
    if (mode == COMMAND_OBSERVES || mode == COMMAND_PRACTICE) ClearEvaluations();
}

int BoardView::EngineColor() const {
    switch (function_setting.current) {
    case COMMAND_PLAYS_BLACK:
        return CELL_BLACK;
    case COMMAND_PLAYS_WHITE:
        return CELL_WHITE;
    default:
        return 0;
    }
}

void BoardView::ClearEvaluations() {
    for (auto& column : evaluations)
        for (MoveEvaluation& e : column) e = NoEvaluation();
}

void BoardView::EnterModal() {
    ++modal_depth;
}

void BoardView::LeaveModal() {
    if (modal_depth > 0) --modal_depth;
    if (modal_depth > 0 || !missed_result) return;
    // An answer came while the box was up and was not played: ask again for the position as it is now.
    missed_result = 0;
    UpdateEngineWork();
    RepaintView(*this, window);
}
