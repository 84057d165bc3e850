// A board view as the shell runs it, for tests of the game controller and the engine worker: the headless
// layer of ViewTest, a window of our own whose procedure forwards to the view (as the shell's does), the
// program's menu bar, and the real engine on the data files shipped in build/bin. Also an independent copy
// of the rules to check the view's board against, and a pump that dispatches the window thread's messages
// until a condition holds.
#pragma once

#include <chrono>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "othello/handheld/tests/view_fixture.h"
#include "tests/grid_rules.h"
#include "tests/message_pump.h"

namespace game_test {

inline std::string EngineDataFolder() {
    return ENGINE_DATA_DIR;
}

// The rules again, written apart from the view's.
struct Position {
    int8_t cells[64];
    int side;
    bool over;
};

inline int Flips(const Position& p, int side, int x, int y, bool apply, Position* out) {
    return grid_rules::Flips(p.cells, side, x, y, apply ? out->cells : nullptr);
}

inline std::vector<std::pair<int, int>> LegalMoves(const Position& p, int side) {
    std::vector<std::pair<int, int>> legal;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (Flips(p, side, x, y, false, nullptr) > 0) legal.push_back({x, y});
    return legal;
}

inline Position StartPosition() {
    Position p{};
    p.cells[8 * 3 + 3] = p.cells[8 * 4 + 4] = CELL_WHITE;
    p.cells[8 * 4 + 3] = p.cells[8 * 3 + 4] = CELL_BLACK;
    p.side = CELL_BLACK;
    p.over = false;
    return p;
}

// Plays a move (false when illegal), passing and ending the game as the rules say.
inline bool Play(Position* p, int x, int y) {
    if (p->over || Flips(*p, p->side, x, y, false, nullptr) == 0) return false;
    Flips(*p, p->side, x, y, true, p);
    p->side = 3 - p->side;
    if (LegalMoves(*p, p->side).empty()) {
        p->side = 3 - p->side;
        if (LegalMoves(*p, p->side).empty()) p->over = true;
    }
    return true;
}

// The position after the view's move list; false when a move of it is illegal or a colour is wrong.
inline bool Replay(const MoveList& moves, Position* p) {
    *p = StartPosition();
    if (moves.count < 0 || moves.count > MOVE_LIST_SIZE) return false;
    for (int i = 0; i < moves.count; ++i) {
        const char colour = p->side == CELL_BLACK ? 'B' : 'W';
        if (moves.entries[i].color != colour) return false;
        if (!Play(p, moves.entries[i].x, moves.entries[i].y)) return false;
    }
    return true;
}

inline bool SameCells(const int8_t* a, const int8_t* b) {
    for (int i = 0; i < 64; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Pixel centre of square (x, y) on the 240-pixel layout.
inline int SquareCentre(int index) {
    return 8 + 16 + 24 * index + 12;
}

class GameTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        current = this;
        DestroyWindow(window_);
        WNDCLASSW wc{};
        wc.lpfnWndProc = &GameTest::Procedure;
        wc.hbrBackground = GetStockObject(GRAY_BRUSH);
        wc.lpszClassName = L"CERAVIK_GAME";
        RegisterClassW(&wc);
        window_ = CreateWindowExW(0, L"CERAVIK_GAME", L"CE Ravik 1.0", WS_VISIBLE, 0, 0, 240, 294, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        SHMENUBARINFO info{};
        info.cbSize = sizeof info;
        info.hwndParent = window_;
        info.nToolBarId = 102;
        ASSERT_TRUE(SHCreateMenuBar(&info));
        menu_bar_ = info.hwndMB;
    }
    void TearDown() override {
        CloseView();
        if (menu_bar_) DestroyWindow(menu_bar_);
        current = nullptr;
        ViewTest::TearDown();
    }

    // The view as WM_CREATE makes it; a hook may hold its worker before it takes requests.
    void OpenView(std::function<void()> startup_hook = nullptr) {
        view_ = new BoardView;
        view_->engine_data_folder = EngineDataFolder();
        if (startup_hook) view_->worker.SetStartupHook(std::move(startup_hook));
        ASSERT_TRUE(view_->InitView(nullptr, window_, 240, menu_bar_));
    }
    void CloseView() {
        delete view_;
        view_ = nullptr;
    }

    void Command(int command) { SendMessageW(window_, WM_COMMAND, static_cast<WPARAM>(command), 0); }
    // A tap on square (x, y) as the stylus gives it: down and up on the screen, through the queue.
    void Tap(int x, int y) {
        PlatformInjectPen(PEN_DOWN, SquareCentre(x), SquareCentre(y));
        PlatformInjectPen(PEN_UP, SquareCentre(x), SquareCentre(y));
        PumpPending();
    }
    // Dispatches what is queued now, without waiting.
    void PumpPending() { message_pump::DispatchWaiting(); }
    // Dispatches messages until done() holds; false after the timeout (real milliseconds).
    bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 120000) {
        return message_pump::DispatchUntil(done, timeout_ms);
    }
    // Waits until the worker has nothing running and nothing has come for a while.
    void PumpUntilQuiet(int quiet_ms = 150) {
        auto last = std::chrono::steady_clock::now();
        const auto deadline = last + std::chrono::seconds(120);
        for (;;) {
            if (message_pump::DispatchOne()) {
                last = std::chrono::steady_clock::now();
                continue;
            }
            const auto now = std::chrono::steady_clock::now();
            if (view_ && view_->worker.busy.load()) last = now;
            if (now - last > std::chrono::milliseconds(quiet_ms) || now > deadline) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // The checks of the rules: the board is the replay of the move list.
    void ExpectBoardIsTheMoveList() {
        Position p;
        ASSERT_TRUE(Replay(view_->moves, &p)) << "the move list does not replay";
        ASSERT_TRUE(SameCells(p.cells, view_->grid)) << "the board is not the move list's";
        EXPECT_EQ(p.over, view_->game_over != 0);
        if (!p.over) {
            EXPECT_EQ(p.side, view_->side_to_move);
        }
    }

    static std::string LastBoxText() {
        const auto boxes = PlatformMessageBoxes();
        return boxes.empty() ? std::string() : boxes.back().caption + ": " + boxes.back().text;
    }

    static LRESULT Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        GameTest* t = current;
        if (t && message == WM_ENGINE_RESULT && t->result_hook_) {
            t->result_hook_(wparam, lparam, [&] { t->view_->HandleWindowMessage(message, wparam, lparam); });
            return 0;
        }
        if (t && t->view_ && t->view_->HandleWindowMessage(message, wparam, lparam)) return 0;
        return DefWindowProcW(window, message, wparam, lparam);
    }

    static inline GameTest* current = nullptr;
    BoardView* view_ = nullptr;
    HWND menu_bar_ = nullptr;
    // Sees every result before the view: (wParam, lParam, forward).
    std::function<void(WPARAM, LPARAM, const std::function<void()>&)> result_hook_;
};

} // namespace game_test
