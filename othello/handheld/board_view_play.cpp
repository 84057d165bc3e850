// The game controller of the board view: its own copy of the rules, the decision after every
// change whether the engine has to think, the engine's answers, the commands, the taps and the view's window
// messages. Window thread only.
//
// Guards against stale or unsafe play, each marked where it applies below:
// - only the newest open request is answered: every change of the position, the mode or the level closes
//   the open request (and stops it in the worker, by its id), so an answer for an older position is never
//   played even when its id happens to be the newest;
// - the engine's values reach the view inside the result (EngineWorker::TakeResult), written here;
// - while a modal box is up no result is played and taps are ignored;
// - a 32-32 game (any level count) is a draw, not White's win;
// - the move list cannot overflow, and a refused move is not recorded.
#include <cstdint>

#include "othello/handheld/board_drawing.h"
#include "othello/handheld/board_view.h"

namespace {

constexpr int STEPS[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

bool OnBoard(int x, int y) {
    return x >= 0 && x < 8 && y >= 0 && y < 8;
}

int Other(int side) {
    return CELL_BLACK + CELL_WHITE - side;
}

// The rules on a bare grid, for the view and for checking a list before it replaces the game.
int FlipOnGrid(int8_t* cells, int side, int x, int y) {
    if (!OnBoard(x, y) || cells[GridIndex(x, y)] != CELL_EMPTY) return 0;
    const int other = Other(side);
    int turned = 0;
    for (const auto& step : STEPS) {
        int cx = x + step[0], cy = y + step[1], passed = 0;
        while (OnBoard(cx, cy) && cells[GridIndex(cx, cy)] == other) cx += step[0], cy += step[1], ++passed;
        if (passed == 0 || !OnBoard(cx, cy) || cells[GridIndex(cx, cy)] != side) continue;
        for (int i = 1; i <= passed; ++i)
            cells[GridIndex(x + i * step[0], y + i * step[1])] = static_cast<int8_t>(side);
        turned += passed;
    }
    if (turned > 0) cells[GridIndex(x, y)] = static_cast<int8_t>(side);
    return turned;
}

bool CanMoveOnGrid(const int8_t* cells, int side) {
    int8_t scratch[64];
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) {
            if (cells[GridIndex(x, y)] != CELL_EMPTY) continue;
            for (int i = 0; i < 64; ++i) scratch[i] = cells[i];
            if (FlipOnGrid(scratch, side, x, y) > 0) return true;
        }
    return false;
}

void StartGrid(int8_t* cells) {
    for (int i = 0; i < 64; ++i) cells[i] = CELL_EMPTY;
    cells[GridIndex(3, 3)] = CELL_WHITE;
    cells[GridIndex(4, 4)] = CELL_WHITE;
    cells[GridIndex(4, 3)] = CELL_BLACK;
    cells[GridIndex(3, 4)] = CELL_BLACK;
}

int ClampedCount(int count) {
    return count < 0 ? 0 : count > MOVE_LIST_SIZE ? MOVE_LIST_SIZE : count;
}

} // namespace

// ---- Rules ------------------------------------------------------------------------------------------------

void BoardView::SetInitialPosition() {
    CloseRequest();
    StartGrid(grid);
    side_to_move = CELL_BLACK;
    game_drawn = 0;
    status_evaluation.kind = KIND_NONE;
}

int BoardView::FlipDiscs(int x, int y) {
    return FlipOnGrid(grid, side_to_move, x, y);
}

bool BoardView::SideCanMove() const {
    return CanMoveOnGrid(grid, side_to_move);
}

bool BoardView::PlayMove(int x, int y) {
    // 1. Refused: nothing changes.
    if (!OnBoard(x, y) || grid[GridIndex(x, y)] != CELL_EMPTY) return false;
    if (FlipDiscs(x, y) == 0) return false;
    // The position changed: whatever the engine was asked about it is stale now.
    CloseRequest();
    // 2. The other side moves, 3. or passes and the mover moves again,
    const int mover = side_to_move;
    side_to_move = Other(mover);
    if (SideCanMove()) return true;
    side_to_move = mover;
    if (SideCanMove()) return true;
    // 4. or the game is over. Equal counts are a draw.
    int black = 0, white = 0;
    for (int8_t cell : grid) black += cell == CELL_BLACK, white += cell == CELL_WHITE;
    const int winner = black > white ? CELL_BLACK : black < white ? CELL_WHITE : CELL_EMPTY;
    game_drawn = winner == CELL_EMPTY ? 1 : 0;
    side_to_move = winner == CELL_EMPTY ? CELL_WHITE : winner;
    ShowGameOver(winner);
    return true;
}

bool BoardView::ReplayMoves() {
    SetInitialPosition();
    // Never more entries than the list holds.
    moves.count = ClampedCount(moves.count);
    for (int i = 0; i < moves.count; ++i) {
        MoveRecord& m = moves.entries[i];
        m.color = side_to_move == CELL_BLACK ? 'B' : 'W';
        if (!PlayMove(m.x, m.y)) return false;
    }
    return true;
}

int BoardView::PlayableMoves(const MoveList& list) {
    int8_t cells[64];
    StartGrid(cells);
    int side = CELL_BLACK;
    const int count = ClampedCount(list.count);
    for (int i = 0; i < count; ++i) {
        // After the end of the game no move plays.
        if (!CanMoveOnGrid(cells, side)) return i;
        if (FlipOnGrid(cells, side, list.entries[i].x, list.entries[i].y) == 0) return i;
        side = Other(side);
        if (!CanMoveOnGrid(cells, side)) side = Other(side);
    }
    return count;
}

void BoardView::ShowGameOver(int winner) {
    game_over = 1;
    RepaintView(*this, window);
    const wchar_t* text = winner == CELL_EMPTY      ? L"Draw Game"
                          : winner == EngineColor() ? L"Ravik Won"
                                                    : L"Congratulations!";
    // While the box is up no engine answer is played and no tap taken.
    ModalScope modal(this);
    MessageBoxW(window, text, L"Game Over", MB_OK);
}

// ---- Controller -------------------------------------------------------------------------------------------

void BoardView::CloseRequest() {
    if (!request_open) return;
    request_open = 0;
    worker.CancelRequest(last_request_id);
}

void BoardView::UpdateEngineWork() {
    // Whatever was asked before this change is of no use now.
    CloseRequest();
    // 1. No work after the game.
    if (game_over) {
        human_may_move = 0;
        return;
    }
    // 2. The player's turn unless the engine's colour is to move.
    human_may_move = EngineColor() != side_to_move ? 1 : 0;
    // 3. What the engine is asked.
    const int mode = function_setting.current;
    int kind;
    if (EngineColor() == side_to_move || mode == COMMAND_OBSERVES) {
        status_evaluation.kind = KIND_NONE;
        kind = REQUEST_BEST_MOVE;
    } else if (mode == COMMAND_PRACTICE) {
        ClearEvaluations();
        kind = REQUEST_EVALUATE_ALL;
    } else {
        return;
    }
    // 4. A request with a snapshot of the position, the side and the level.
    last_request_id = worker.PostRequest(kind, grid, side_to_move);
    request_open = 1;
}

bool BoardView::MakeMove(int x, int y) {
    const int mover = side_to_move;
    // A refused move is not recorded.
    if (!PlayMove(x, y)) return false;
    if (moves.count < MOVE_LIST_SIZE)
        moves.entries[moves.count++] =
            MoveRecord{static_cast<uint8_t>(x), static_cast<uint8_t>(y), mover == CELL_BLACK ? 'B' : 'W'};
    ClearEvaluations();
    UpdateEngineWork();
    RepaintView(*this, window);
    return true;
}

void BoardView::OnEngineResult(WPARAM wparam, LPARAM lparam) {
    EngineResult result{};
    const bool sent = worker.TakeResult(wparam, lparam, &result);
    const int16_t id = ResultId(lparam);
    const bool current = request_open && id == last_request_id;
    // Nothing is played under a box; the answer is asked for again when the last box closes.
    if (modal_depth > 0) {
        if (current && sent) missed_result = 1;
        return;
    }
    // 1. Only the newest open request is answered (and only by what the worker sent).
    if (!current || !sent) {
        OutputDebugStringW(L"Irrelevant Pending request results arrived; Ignored\n");
        return;
    }
    // 2. By kind.
    switch (ResultKind(lparam)) {
    case REQUEST_BEST_MOVE:
        request_open = 0;
        status_evaluation = result.evaluation;
        if (EngineColor() == side_to_move) {
            // The status line speaks for the player who moves next.
            status_evaluation.value = -status_evaluation.value;
            status_evaluation.disc_result = -status_evaluation.disc_result;
            const bool legal = !result.is_pass && OnBoard(result.x, result.y) &&
                               grid[GridIndex(result.x, result.y)] == CELL_EMPTY &&
                               CanPlaceDisc(*this, result.x, result.y);
            if (legal) {
                MakeMove(result.x, result.y);
                return;
            }
            OutputDebugStringW(L"Engine answer is not a legal move; Ignored\n");
        }
        RepaintView(*this, window); // observe mode shows the evaluation; the move is not played
        return;
    case REQUEST_EVALUATE_ALL:
        if (OnBoard(result.x, result.y)) evaluations[result.x][result.y] = result.evaluation;
        RepaintView(*this, window);
        return;
    default:
        OutputDebugStringW(L"Invalid Eval Type\n");
        return;
    }
}

void BoardView::StartNewGame() {
    game_over = 0;
    SetInitialPosition();
    moves.count = 0;
    ClearEvaluations();
    worker.PostRequest(REQUEST_NEW_GAME, nullptr, CELL_BLACK); // its id is not kept
}

void BoardView::TakeBack() {
    // An empty list changes nothing, not even game_over.
    if (moves.count <= 0) return;
    const int mode = function_setting.current;
    do {
        if (moves.count <= 0) break;
        --moves.count;
        ReplayMoves();
    } while ((mode == COMMAND_PLAYS_BLACK && side_to_move != CELL_WHITE) ||
             (mode == COMMAND_PLAYS_WHITE && side_to_move != CELL_BLACK));
    game_over = 0;
    ClearEvaluations();
}

bool BoardView::LoadMoves(const MoveList& loaded) {
    const int count = ClampedCount(loaded.count);
    if (PlayableMoves(loaded) < count) return false;
    moves = loaded;
    moves.count = count;
    game_over = 0;
    ReplayMoves();
    ClearEvaluations();
    UpdateEngineWork();
    RepaintView(*this, window);
    return true;
}

bool BoardView::OnCommand(int command) {
    if (command == COMMAND_NEW) {
        StartNewGame();
    } else if (command >= COMMAND_PLAYS_BLACK && command <= COMMAND_PRACTICE) {
        function_setting.ClickSetting(command);
        ClearEvaluations();
    } else if (command >= COMMAND_FIRST_LEVEL && command <= COMMAND_LAST_LEVEL) {
        level_setting.ClickSetting(command);
        ApplyLevel();
    } else if (command == COMMAND_TAKE_BACK) {
        TakeBack();
    } else if (command == COMMAND_X_MARKS) {
        x_marks_setting.ClickSetting(command);
        RepaintView(*this, window);
    } else {
        return false;
    }
    UpdateEngineWork();
    RepaintView(*this, window);
    return true;
}

void BoardView::OnTap(int px, int py) {
    // No taps under a box.
    if (modal_depth > 0 || !human_may_move) return;
    if (px < board_origin || py < board_origin) return;
    const unsigned x = static_cast<unsigned>(px - board_origin - 16) / 24u;
    const unsigned y = static_cast<unsigned>(py - board_origin - 16) / 24u;
    if (x >= 8 || y >= 8) return;
    const int sx = static_cast<int>(x), sy = static_cast<int>(y);
    if (grid[GridIndex(sx, sy)] == CELL_EMPTY && CanPlaceDisc(*this, sx, sy)) MakeMove(sx, sy);
}

bool BoardView::HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        if (dc) PaintView(*this, dc);
        EndPaint(window, &ps);
        return true;
    }
    case WM_LBUTTONDOWN: {
        const uint32_t v = static_cast<uint32_t>(lparam);
        OnTap(static_cast<int16_t>(v & 0xFFFF), static_cast<int16_t>(v >> 16));
        return true;
    }
    case WM_ENGINE_RESULT:
        OnEngineResult(wparam, lparam);
        return true;
    case WM_COMMAND:
        return OnCommand(static_cast<int>(wparam & 0xFFFF));
    default:
        return false;
    }
}
