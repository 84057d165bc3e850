// The board view's game controller driven through its window procedure, headless, with stylus taps, menu
// commands and the real engine's results: whole games in every mode, take-backs, stale results, the status
// line and the practice values, modal boxes, the level table with its fallback, the end of a game (draws
// included), the move list's bounds, golden hashes of the painted board, and a stress test of requests
// posted faster than the engine answers.
#include <cmath>
#include <map>
#include <random>

#include "othello/handheld/tests/game_fixture.h"

namespace {

using game_test::GameTest;
using game_test::LegalMoves;
using game_test::Position;
using game_test::Replay;

class BoardViewPlayTest : public GameTest {
protected:
    // A view at level 1 in the given mode.
    void OpenAt(int mode, int level = 40019) {
        OpenView();
        Command(level);
        Command(mode);
        ASSERT_EQ(view_->function_setting.current, mode);
    }
    Position Now() const {
        Position p;
        EXPECT_TRUE(Replay(view_->moves, &p));
        return p;
    }
    // Taps a move of the side to move (the first legal one in a random order) and checks it was played.
    void TapSomeMove(std::mt19937* rng) {
        const Position p = Now();
        const auto legal = LegalMoves(p, p.side);
        ASSERT_FALSE(legal.empty());
        const auto move = legal[(*rng)() % legal.size()];
        const int before = view_->moves.count;
        Tap(move.first, move.second);
        ASSERT_GE(view_->moves.count, before + 1); // the engine's answer may have come in too
        EXPECT_EQ(view_->moves.entries[before].x, move.first);
        EXPECT_EQ(view_->moves.entries[before].y, move.second);
    }
    // Plays the human's moves until the game is over; the engine plays its colour.
    void PlayToTheEnd(int seed, const std::function<void()>& after_each_tap = nullptr) {
        std::mt19937 rng(static_cast<unsigned>(seed));
        for (int step = 0; step < 200 && !view_->game_over; ++step) {
            ASSERT_TRUE(PumpUntil([&] { return view_->game_over || view_->human_may_move; }));
            if (view_->game_over) break;
            ExpectBoardIsTheMoveList();
            TapSomeMove(&rng);
            if (after_each_tap) after_each_tap();
        }
        ASSERT_TRUE(view_->game_over);
        ExpectBoardIsTheMoveList();
        EXPECT_EQ(PlatformMessageBoxes().back().caption, "Game Over");
        EXPECT_EQ(view_->human_may_move, 0);
    }
    int MovesOf(char colour) const {
        int n = 0;
        for (int i = 0; i < view_->moves.count; ++i) n += view_->moves.entries[i].color == colour;
        return n;
    }
    // Sets up a position directly (the list of moves stays empty).
    void SetBoard(const std::string& cells, int side) {
        ASSERT_EQ(cells.size(), 64u);
        SetPosition(*view_, cells.c_str(), side);
        view_->moves.count = 0;
        view_->UpdateEngineWork();
    }
};

// ---- Whole games ------------------------------------------------------------------------------------------

TEST_F(BoardViewPlayTest, EngineAsBlackMovesFirstAndTheGameRunsToTheEnd) {
    OpenAt(COMMAND_PLAYS_BLACK);
    // After the mode change the engine is asked at once and taps wait for its move.
    EXPECT_EQ(view_->human_may_move, 0);
    EXPECT_TRUE(view_->request_open);
    // (Sent straight to the window, so the engine's answer cannot come in first.)
    SendMessageW(window_, WM_LBUTTONDOWN, 0,
                 MAKELPARAM(game_test::SquareCentre(5), game_test::SquareCentre(4)));
    EXPECT_EQ(view_->moves.count, 0);
    ASSERT_TRUE(PumpUntil([&] { return view_->moves.count == 1; }));
    EXPECT_EQ(view_->moves.entries[0].color, 'B');
    PlayToTheEnd(1);
    EXPECT_GT(MovesOf('B'), 0);
    EXPECT_GT(MovesOf('W'), 0);
    EXPECT_GT(view_->worker.RunCount(REQUEST_BEST_MOVE), 0);
}

TEST_F(BoardViewPlayTest, EngineAsWhiteAnswersEveryMoveToTheEnd) {
    OpenAt(COMMAND_PLAYS_WHITE);
    EXPECT_EQ(view_->human_may_move, 1);
    EXPECT_FALSE(view_->request_open);
    PlayToTheEnd(2);
    EXPECT_EQ(view_->moves.entries[0].color, 'B');
    EXPECT_GT(MovesOf('W'), 0);
    // The game is over: no more taps, no more requests.
    const int runs = view_->worker.RunCount(REQUEST_BEST_MOVE);
    PumpUntilQuiet();
    EXPECT_EQ(view_->worker.RunCount(REQUEST_BEST_MOVE), runs);
    EXPECT_FALSE(view_->request_open);
}

TEST_F(BoardViewPlayTest, ObserveModeShowsEveryPositionsEvaluationAndNeverMoves) {
    OpenAt(COMMAND_OBSERVES);
    PlayToTheEnd(3, [&] {
        if (view_->game_over) return;
        // The answer shows in the status line; the board stays as the player left it.
        const int count = view_->moves.count;
        ASSERT_TRUE(PumpUntil([&] { return view_->status_evaluation.kind != KIND_NONE; }));
        EXPECT_EQ(view_->moves.count, count);
        EXPECT_TRUE(view_->human_may_move);
    });
    EXPECT_GT(MovesOf('W'), 0);
    EXPECT_GT(view_->worker.RunCount(REQUEST_BEST_MOVE), 0);
}

TEST_F(BoardViewPlayTest, InactiveModePostsNoRequestAtAll) {
    OpenAt(COMMAND_INACTIVE);
    PlayToTheEnd(4);
    // The worker takes its new-game request after its start pause, however long a loaded machine makes it.
    ASSERT_TRUE(PumpUntil([&] { return view_->worker.RunCount(REQUEST_NEW_GAME) >= 1; }));
    PumpUntilQuiet();
    EXPECT_EQ(view_->worker.RunCount(REQUEST_BEST_MOVE), 0);
    EXPECT_EQ(view_->worker.RunCount(REQUEST_EVALUATE_ALL), 0);
}

TEST_F(BoardViewPlayTest, PracticeModeShowsAValueOnEveryLegalSquare) {
    OpenAt(COMMAND_PRACTICE);
    auto values_arrived = [&] {
        const Position p = Now();
        const auto legal = LegalMoves(p, p.side);
        for (const auto& m : legal)
            if (view_->evaluations[m.first][m.second].kind == KIND_NONE) return false;
        return true;
    };
    auto only_legal_squares_have_values = [&] {
        const Position p = Now();
        const auto legal = LegalMoves(p, p.side);
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y) {
                bool is_legal = false;
                for (const auto& m : legal) is_legal |= m.first == x && m.second == y;
                if (!is_legal) {
                    EXPECT_EQ(view_->evaluations[x][y].kind, KIND_NONE) << x << "," << y;
                }
            }
    };
    ASSERT_TRUE(PumpUntil(values_arrived));
    only_legal_squares_have_values();
    // A value replaces the cross: the square shows yellow text on the plain green.
    Paint(*view_, "practice_values");
    const auto pixels = PlatformScreenPixels();
    int yellow = 0;
    for (int dy = 0; dy < 24; ++dy)
        for (int dx = 0; dx < 24; ++dx)
            yellow +=
                pixels[static_cast<size_t>(8 + 16 + 24 * 2 + dy) * 240 + 8 + 16 + 24 * 3 + dx] == 0xFFE0;
    EXPECT_GT(yellow, 4); // d3
    PlayToTheEnd(5, [&] {
        if (view_->game_over) return;
        ASSERT_TRUE(PumpUntil(values_arrived));
        only_legal_squares_have_values();
    });
    EXPECT_GT(view_->worker.RunCount(REQUEST_EVALUATE_ALL), 0);
    EXPECT_EQ(view_->worker.RunCount(REQUEST_BEST_MOVE), 0);
}

// White to move with 11 empties, winning by 62: level 1's shallow estimates pass the disc range, and the
// values practice mode shows stay inside it.
TEST_F(BoardViewPlayTest, PracticeValuesStayInsideTheDiscRange) {
    OpenAt(COMMAND_PRACTICE);
    PumpUntilQuiet();
    SetBoard("OOOOOOOOOOOXOOOOOXOOOOOO-XOOOOOOXXXXOOOOXX---OOOX--XXXXX---O-OO-", CELL_WHITE);
    auto midgame_values = [&] {
        std::vector<double> values;
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y)
                if (view_->evaluations[x][y].kind == KIND_MIDGAME)
                    values.push_back(view_->evaluations[x][y].value);
        return values;
    };
    ASSERT_TRUE(PumpUntil([&] { return !midgame_values().empty(); }));
    PumpUntilQuiet();
    bool at_limit = false;
    for (const double v : midgame_values()) {
        EXPECT_LE(std::abs(v), 64.0);
        at_limit = at_limit || std::abs(v) == 64.0;
    }
    EXPECT_TRUE(at_limit) << "no estimate reached the limit: the position no longer shows the fault";
}

// ---- Take-backs -------------------------------------------------------------------------------------------

TEST_F(BoardViewPlayTest, TakeBackAgainstTheEngineRemovesItsAnswerAndThePlayersMove) {
    OpenAt(COMMAND_PLAYS_WHITE);
    Tap(5, 4);
    ASSERT_TRUE(PumpUntil([&] { return view_->moves.count == 2 && view_->human_may_move; }));
    std::mt19937 rng(6);
    TapSomeMove(&rng);
    ASSERT_TRUE(PumpUntil([&] { return view_->moves.count == 4 && view_->human_may_move; }));
    Command(COMMAND_TAKE_BACK);
    EXPECT_EQ(view_->moves.count, 2);
    EXPECT_EQ(view_->side_to_move, CELL_BLACK);
    EXPECT_EQ(view_->human_may_move, 1);
    ExpectBoardIsTheMoveList();
    Command(COMMAND_TAKE_BACK);
    EXPECT_EQ(view_->moves.count, 0);
    ExpectBoardIsTheMoveList();
    // With an empty list nothing changes, not even game_over.
    view_->game_over = 1;
    Command(COMMAND_TAKE_BACK);
    EXPECT_EQ(view_->game_over, 1);
    EXPECT_EQ(view_->moves.count, 0);
}

TEST_F(BoardViewPlayTest, TakeBackWithTheEngineAsBlackLeavesWhiteToMove) {
    OpenAt(COMMAND_PLAYS_BLACK);
    ASSERT_TRUE(PumpUntil([&] { return view_->moves.count == 1 && view_->human_may_move; }));
    std::mt19937 rng(7);
    TapSomeMove(&rng);
    ASSERT_TRUE(PumpUntil([&] { return view_->moves.count == 3 && view_->human_may_move; }));
    Command(COMMAND_TAKE_BACK);
    EXPECT_EQ(view_->moves.count, 1);
    EXPECT_EQ(view_->side_to_move, CELL_WHITE);
    ExpectBoardIsTheMoveList();
}

TEST_F(BoardViewPlayTest, TakeBackAfterTheEndReopensTheGame) {
    OpenAt(COMMAND_INACTIVE);
    PlayToTheEnd(8);
    const int count = view_->moves.count;
    Command(COMMAND_TAKE_BACK);
    EXPECT_EQ(view_->game_over, 0);
    EXPECT_EQ(view_->human_may_move, 1);
    EXPECT_EQ(view_->moves.count, count - 1);
    ExpectBoardIsTheMoveList();
    std::mt19937 rng(9);
    TapSomeMove(&rng);
}

// ---- Results ----------------------------------------------------------------------------------------------

TEST_F(BoardViewPlayTest, ResultsWithStaleIdsOrNotFromTheWorkerAreDropped) {
    OpenAt(COMMAND_PLAYS_BLACK);
    ASSERT_TRUE(PumpUntil([&] { return view_->moves.count == 1 && view_->human_may_move; }));
    // White to move, no request open: any result is stale, whatever its id.
    const int16_t last = view_->last_request_id;
    auto board = [&] { return std::vector<int8_t>(view_->grid, view_->grid + 64); };
    const auto before = board();
    const Position p = Now();
    const auto legal = LegalMoves(p, p.side);
    const LPARAM ids[] = {ResultLParam(last, REQUEST_BEST_MOVE),
                          ResultLParam(static_cast<int16_t>(last - 1), REQUEST_BEST_MOVE),
                          ResultLParam(static_cast<int16_t>(last + 1), REQUEST_BEST_MOVE),
                          ResultLParam(last, REQUEST_EVALUATE_ALL)};
    for (LPARAM id : ids)
        SendMessageW(window_, WM_ENGINE_RESULT, ResultWParam(legal[0].first, legal[0].second), id);
    EXPECT_EQ(board(), before);
    EXPECT_EQ(view_->moves.count, 1);
    for (const auto& column : view_->evaluations)
        for (const MoveEvaluation& e : column) EXPECT_EQ(e.kind, KIND_NONE);
    // With a request open: a result with its id that the worker did not send is dropped too. (The request
    // runs without end, so no real answer can be the one sent here.)
    view_->worker.StoreLevel(30, 0, 0, 0);
    Command(COMMAND_PLAYS_WHITE); // White to move: the engine is asked
    ASSERT_TRUE(view_->request_open);
    SendMessageW(window_, WM_ENGINE_RESULT, ResultWParam(legal[0].first, legal[0].second),
                 ResultLParam(view_->last_request_id, REQUEST_BEST_MOVE));
    EXPECT_EQ(view_->moves.count, 1);
    EXPECT_TRUE(view_->request_open);
    Command(40019); // asked again at level 1
    ASSERT_TRUE(PumpUntil([&] { return view_->moves.count == 2; }));
    ExpectBoardIsTheMoveList();
}

TEST_F(BoardViewPlayTest, AnAnswerStoppedByANewerRequestIsDroppedAndTheNewerOnePlayed) {
    OpenAt(COMMAND_PLAYS_WHITE);
    std::vector<int16_t> arrived;
    result_hook_ = [&](WPARAM, LPARAM lparam, const std::function<void()>& forward) {
        arrived.push_back(ResultId(lparam));
        forward();
    };
    // The first request runs without end; a level change closes it and asks again at level 1.
    view_->worker.StoreLevel(30, 0, 0, 0);
    Tap(5, 4);
    const int16_t endless = view_->last_request_id;
    ASSERT_TRUE(PumpUntil([&] { return view_->worker.busy.load() != 0; }));
    Command(40019);
    const int16_t quick = view_->last_request_id;
    ASSERT_NE(quick, endless);
    ASSERT_TRUE(PumpUntil([&] { return view_->moves.count == 2; }));
    PumpUntilQuiet();
    EXPECT_EQ(view_->moves.count, 2); // one answer played, the stopped one dropped
    EXPECT_EQ(std::count(arrived.begin(), arrived.end(), endless), 1);
    EXPECT_EQ(std::count(arrived.begin(), arrived.end(), quick), 1);
    ExpectBoardIsTheMoveList();
}

// Answers held back until their request has been closed by a change that posts no new one (the id is
// still the newest): none of them may show.
TEST_F(BoardViewPlayTest, AnswersOfAClosedRequestAreNotShownEvenWithTheNewestId) {
    std::vector<std::pair<WPARAM, LPARAM>> held;
    result_hook_ = [&](WPARAM wparam, LPARAM lparam, const std::function<void()>&) {
        held.push_back({wparam, lparam});
    };
    OpenAt(COMMAND_PRACTICE);
    ASSERT_TRUE(PumpUntil([&] { return held.size() >= 4; }));
    const int16_t id = view_->last_request_id;
    Command(COMMAND_INACTIVE);
    ASSERT_EQ(view_->last_request_id, id);
    EXPECT_FALSE(view_->request_open);
    for (const auto& r : held) view_->HandleWindowMessage(WM_ENGINE_RESULT, r.first, r.second);
    for (const auto& column : view_->evaluations)
        for (const MoveEvaluation& e : column) EXPECT_EQ(e.kind, KIND_NONE);
    // The same for a best move of observe mode: the status line stays empty.
    held.clear();
    Command(COMMAND_OBSERVES);
    ASSERT_TRUE(PumpUntil([&] { return !held.empty(); }));
    Command(COMMAND_INACTIVE);
    for (const auto& r : held) view_->HandleWindowMessage(WM_ENGINE_RESULT, r.first, r.second);
    EXPECT_EQ(view_->status_evaluation.kind, KIND_NONE);
    EXPECT_EQ(view_->moves.count, 0);
}

TEST_F(BoardViewPlayTest, TheStatusLineShowsTheAnswersEvaluationForThePlayerToMove) {
    OpenAt(COMMAND_PLAYS_WHITE);
    PumpPending();
    const uint64_t empty_status = PlatformScreenHash();
    Tap(5, 4);
    ASSERT_TRUE(PumpUntil([&] { return view_->moves.count == 2; }));
    ASSERT_NE(view_->status_evaluation.kind, KIND_NONE);
    // Ink in the status line's place, right of the counts, ending before x 225.
    const auto pixels = PlatformScreenPixels();
    int ink = 0;
    for (int y = 242; y < 254; ++y)
        for (int x = 120; x < 226; ++x) ink += pixels[static_cast<size_t>(y) * 240 + x] == 0xFFE0;
    EXPECT_GT(ink, 0);
    EXPECT_NE(PlatformScreenHash(), empty_status);
}

// ---- Modal boxes ------------------------------------------------------------------------------------------

TEST_F(BoardViewPlayTest, UnderABoxNoResultIsPlayedAndNoTapTaken) {
    OpenAt(COMMAND_PLAYS_WHITE);
    {
        SendMessageW(window_, WM_LBUTTONDOWN, 0,
                     MAKELPARAM(game_test::SquareCentre(5), game_test::SquareCentre(4)));
        ModalScope box(view_);
        // The engine's answer comes (a real box's loop dispatches it) but is not played.
        ASSERT_TRUE(PumpUntil([&] { return view_->missed_result != 0; }));
        EXPECT_EQ(view_->moves.count, 1);
    }
    // When the box closes the engine is asked again and its answer played.
    ASSERT_TRUE(PumpUntil([&] { return view_->moves.count == 2; }));
    ExpectBoardIsTheMoveList();
    ASSERT_TRUE(PumpUntil([&] { return view_->human_may_move != 0; }));
    {
        ModalScope box(view_);
        const Position p = Now();
        const auto legal = LegalMoves(p, p.side);
        SendMessageW(
            window_, WM_LBUTTONDOWN, 0,
            MAKELPARAM(game_test::SquareCentre(legal[0].first), game_test::SquareCentre(legal[0].second)));
        EXPECT_EQ(view_->moves.count, 2);
    }
    EXPECT_EQ(view_->missed_result, 0);
}

// The last move: Black takes h8, turning g8; the board is then full. black_before of the other 59 squares
// are black, the rest white (f8, g7 and h7 are Black's, g8 White's).
std::string LastMoveBoard(int black_before) {
    std::string cells(64, 'O');
    auto at = [&](int x, int y) -> char& { return cells[static_cast<size_t>(y * 8 + x)]; };
    at(7, 7) = '-';
    at(5, 7) = at(6, 6) = at(7, 6) = 'X';
    int black = 3;
    for (int i = 0; i < 64 && black < black_before; ++i) {
        const int x = i % 8, y = i / 8;
        if ((x >= 5 && y == 7) || (x >= 6 && y == 6)) continue;
        at(x, y) = 'X';
        ++black;
    }
    return cells;
}

TEST_F(BoardViewPlayTest, AGameEndingLevelIsADrawNotWhitesWin) {
    OpenAt(COMMAND_PLAYS_WHITE);
    SetBoard(LastMoveBoard(30), CELL_BLACK); // 32-32 after the move
    int depth_under_box = -1;
    PlatformSetMessageBoxObserver([&](const MessageBoxRecord&) { depth_under_box = view_->modal_depth; });
    Tap(7, 7);
    EXPECT_EQ(LastBoxText(), "Game Over: Draw Game");
    EXPECT_EQ(depth_under_box, 1);
    EXPECT_EQ(view_->modal_depth, 0);
    EXPECT_TRUE(view_->game_over);
    EXPECT_TRUE(view_->game_drawn);
    Paint(*view_, "drawn_game");
    // Both disc symbols in their own colours.
    const auto pixels = PlatformScreenPixels();
    EXPECT_EQ(pixels[static_cast<size_t>(249) * 240 + 17], 0x0000);
    EXPECT_EQ(pixels[static_cast<size_t>(249) * 240 + 67], 0xFFFF);
    EXPECT_EQ(PlatformScreenHash(), 0xf33448f4de887a55ull)
        << PictureChanged("drawn_game", 0xf33448f4de887a55ull);
}

TEST_F(BoardViewPlayTest, A33To31WinAgainstTheEngineCongratulates) {
    OpenAt(COMMAND_PLAYS_WHITE);
    SetBoard(LastMoveBoard(31), CELL_BLACK);
    Tap(7, 7);
    EXPECT_EQ(LastBoxText(), "Game Over: Congratulations!");
    EXPECT_EQ(view_->side_to_move, CELL_BLACK);
    EXPECT_FALSE(view_->game_drawn);
    // And against the engine as Black the same board is the engine's win... of White's count: 31-33.
    Command(COMMAND_NEW);
    Command(COMMAND_PLAYS_BLACK);
    std::string cells = LastMoveBoard(31);
    for (char& c : cells) c = c == 'X' ? 'O' : c == 'O' ? 'X' : c;
    SetBoard(cells, CELL_WHITE); // White (the player) takes h8: 33-31 for White
    Tap(7, 7);
    EXPECT_EQ(LastBoxText(), "Game Over: Congratulations!");
}

TEST_F(BoardViewPlayTest, APassLetsTheMoverMoveAgain) {
    OpenAt(COMMAND_INACTIVE);
    // Black plays a1 turning b1; then White's only disc, g8, brackets nothing (a8-f8 are Black's and run
    // into the edge, f7 and g7 are empty), so White passes and Black takes h8 turning g8.
    std::string cells(64, '-');
    auto at = [&](int x, int y) -> char& { return cells[static_cast<size_t>(y * 8 + x)]; };
    at(1, 0) = 'O';
    at(2, 0) = 'X';
    for (int x = 0; x < 6; ++x) at(x, 7) = 'X';
    at(6, 7) = 'O';
    at(3, 3) = at(4, 4) = at(3, 4) = at(4, 3) = 'X';
    SetBoard(cells, CELL_BLACK);
    Tap(0, 0);
    EXPECT_EQ(view_->side_to_move, CELL_BLACK);
    EXPECT_FALSE(view_->game_over);
    Tap(7, 7);
    EXPECT_TRUE(view_->game_over);
    EXPECT_EQ(LastBoxText(), "Game Over: Congratulations!");
}

// ---- Taps, commands, levels -------------------------------------------------------------------------------

TEST_F(BoardViewPlayTest, TapsOffTheSquaresOrOnIllegalOnesDoNothing) {
    OpenAt(COMMAND_INACTIVE);
    const int taps[][2] = {{3, 3}, {0, 0}, {7, 7}, {4, 3}};
    for (const auto& t : taps) Tap(t[0], t[1]);
    for (const auto& p : {std::pair<int, int>{10, 100}, {100, 12}, {3, 3}, {235, 100}, {100, 236}})
        SendMessageW(window_, WM_LBUTTONDOWN, 0, MAKELPARAM(p.first, p.second));
    SendMessageW(window_, WM_LBUTTONDOWN, 0, MAKELPARAM(-5, 100));
    EXPECT_EQ(view_->moves.count, 0);
    // A refused move is not recorded.
    EXPECT_FALSE(view_->MakeMove(3, 3));
    EXPECT_FALSE(view_->MakeMove(9, 2));
    EXPECT_EQ(view_->moves.count, 0);
    Tap(5, 4);
    EXPECT_EQ(view_->moves.count, 1);
}

TEST_F(BoardViewPlayTest, CommandsOutsideTheViewsAreLeftToTheShell) {
    OpenAt(COMMAND_INACTIVE);
    for (int command : {1, 40003, 40048, 40049, 40050, 40013, 40034})
        EXPECT_FALSE(view_->OnCommand(command)) << command;
    EXPECT_FALSE(view_->HandleWindowMessage(WM_COMMAND, 40003, 0));
    EXPECT_FALSE(view_->HandleWindowMessage(WM_KEYDOWN, 0, 0));
    EXPECT_TRUE(view_->HandleWindowMessage(WM_COMMAND, COMMAND_X_MARKS, 0));
    EXPECT_EQ(view_->x_marks_setting.current, 0);
}

TEST_F(BoardViewPlayTest, TogglingTheMarksInPracticeModeAsksAgain) {
    OpenAt(COMMAND_PRACTICE);
    const int16_t before = view_->last_request_id;
    Command(COMMAND_X_MARKS);
    EXPECT_NE(view_->last_request_id, before);
    EXPECT_TRUE(view_->request_open);
}

TEST_F(BoardViewPlayTest, LevelsFollowTheTableAndOneWithoutARowFallsBackToTheDefault) {
    OpenView();
    auto level_is = [&](SearchLevel l) {
        const SearchLevel w = view_->worker.Level();
        return w.midgame_depth == l.midgame_depth && w.exact_empties == l.exact_empties &&
               w.wld_empties == l.wld_empties && w.use_book == l.use_book;
    };
    EXPECT_TRUE(level_is({4, 12, 12, 1})); // the default, level "5"
    Command(40028);                        // "10" and "11"
    EXPECT_TRUE(level_is({16, 20, 22, 1}));
    Command(40033);
    EXPECT_TRUE(level_is({8, 60, 0, 1}));
    Command(40019);
    EXPECT_TRUE(level_is({1, 1, 1, 0}));
    // No row for 40029: the default, ticked.
    view_->level_setting.current = 40029;
    view_->ApplyLevel();
    EXPECT_TRUE(level_is({4, 12, 12, 1}));
    EXPECT_EQ(view_->level_setting.current, COMMAND_DEFAULT_LEVEL);
    EXPECT_TRUE(GetMenuState(view_->level_setting.menu, COMMAND_DEFAULT_LEVEL, MF_BYCOMMAND) & MF_CHECKED);
    view_->level_setting.current = 123456;
    view_->ApplyLevel();
    EXPECT_TRUE(level_is({4, 12, 12, 1}));
}

TEST_F(BoardViewPlayTest, AStoredLevelInTheGapStartsAtTheDefault) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, SETTINGS_KEY, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    const DWORD gap = 10, engine_white = 1;
    RegSetValueExW(key, L"defLevel", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&gap), 4);
    RegSetValueExW(key, L"defFunc", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&engine_white), 4);
    RegCloseKey(key);
    OpenView();
    EXPECT_EQ(view_->level_setting.current, COMMAND_DEFAULT_LEVEL);
    EXPECT_EQ(view_->function_setting.current, COMMAND_PLAYS_WHITE);
    const SearchLevel w = view_->worker.Level();
    EXPECT_EQ(w.midgame_depth, 4);
    EXPECT_EQ(w.exact_empties, 12);
    // The settings go back to the store when the view goes.
    Command(40020);
    CloseView();
    DWORD type = 0, value = 0, size = 4;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, SETTINGS_KEY, 0, KEY_READ, &key), ERROR_SUCCESS);
    RegQueryValueExW(key, L"defLevel", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    EXPECT_EQ(value, 1u);
}

// The menu choices reach the registry once, when the view goes: on a first start none is stored while the
// view runs, whatever is clicked, and all three are stored at its end.
TEST_F(BoardViewPlayTest, MenuChoicesReachTheRegistryOnlyWhenTheViewGoes) {
    OpenView();
    Command(40020);
    Command(40045);
    Command(COMMAND_PLAYS_WHITE);
    DWORD value = 0;
    for (const wchar_t* name : {L"defFunc", L"defLevel", L"x_marks"})
        EXPECT_FALSE(Stored(name, &value)) << "stored while the view runs";
    CloseView();
    const struct {
        const wchar_t* name;
        DWORD value;
    } after[] = {{L"defFunc", COMMAND_PLAYS_WHITE - 40014}, {L"defLevel", 1}, {L"x_marks", 0}};
    for (const auto& a : after) {
        ASSERT_TRUE(Stored(a.name, &value)) << "not stored at the end";
        EXPECT_EQ(value, a.value);
    }
}

// ---- Move list --------------------------------------------------------------------------------------------

TEST_F(BoardViewPlayTest, TheMoveListStaysInsideItsArray) {
    OpenAt(COMMAND_INACTIVE);
    view_->moves.count = 1000;
    for (MoveRecord& m : view_->moves.entries) m = MoveRecord{9, 9, 0};
    EXPECT_FALSE(view_->ReplayMoves());
    EXPECT_EQ(view_->moves.count, MOVE_LIST_SIZE);
    view_->moves.count = -3;
    EXPECT_TRUE(view_->ReplayMoves());
    EXPECT_EQ(view_->moves.count, 0);
    // A list that does not play is not loaded; one that does replaces the game.
    MoveList list{};
    list.entries[0] = MoveRecord{5, 4, 0};
    list.entries[1] = MoveRecord{5, 4, 0}; // occupied
    list.count = 2;
    EXPECT_EQ(BoardView::PlayableMoves(list), 1);
    Tap(2, 3);
    EXPECT_FALSE(view_->LoadMoves(list));
    EXPECT_EQ(view_->moves.count, 1);
    EXPECT_EQ(view_->moves.entries[0].x, 2);
    list.entries[1] = MoveRecord{5, 5, 0};
    EXPECT_TRUE(view_->LoadMoves(list));
    EXPECT_EQ(view_->moves.count, 2);
    EXPECT_EQ(view_->moves.entries[1].color, 'W');
    ExpectBoardIsTheMoveList();
}

// ---- Golden boards ----------------------------------------------------------------------------------------

TEST_F(BoardViewPlayTest, PaintedBoardsKeepTheirGoldenHashes) {
    OpenAt(COMMAND_INACTIVE);
    PumpPending();
    std::vector<std::pair<std::string, uint64_t>> got;
    auto shot = [&](const std::string& name) {
        Paint(*view_, name);
        got.push_back({name, PlatformScreenHash()});
    };
    shot("game_start");
    Tap(5, 4);
    shot("game_f5");
    Tap(3, 5);
    Tap(2, 2);
    shot("game_f5_d6_c3");
    Command(COMMAND_TAKE_BACK);
    Command(COMMAND_TAKE_BACK);
    shot("game_taken_back");
    Command(COMMAND_X_MARKS);
    shot("game_no_marks");
    const std::vector<std::pair<std::string, uint64_t>> golden = {
        {"game_start", 0x8807a21e3d135d7full},    {"game_f5", 0x0c572ea8e3b39643ull},
        {"game_f5_d6_c3", 0x9155b36cd5611e89ull}, {"game_taken_back", 0x0c572ea8e3b39643ull},
        {"game_no_marks", 0x6aa3c23618e46eacull},
    };
    for (size_t i = 0; i < golden.size(); ++i)
        EXPECT_EQ(got[i].second, golden[i].second) << got[i].first << " 0x" << std::hex << got[i].second;
    // Taking back to f5 paints what f5 painted.
    EXPECT_EQ(got[3].second, got[1].second);
}

// ---- Stress -----------------------------------------------------------------------------------------------

// Taps, take-backs, mode and level changes and new games come faster than the engine answers; after every
// message the board must be the replay of the move list, and every engine move must answer the newest open
// request for exactly the position it was asked about. Run under ThreadSanitizer too.
TEST_F(BoardViewPlayTest, StressTheBoardNeverShowsAnIllegalOrStaleMove) {
    OpenAt(COMMAND_PLAYS_WHITE);
    std::map<int16_t, std::vector<int8_t>> asked; // the position each request was posted for
    int16_t seen_id = view_->last_request_id;
    auto note_request = [&] {
        if (view_->request_open && view_->last_request_id != seen_id) {
            seen_id = view_->last_request_id;
            asked[seen_id] = std::vector<int8_t>(view_->grid, view_->grid + 64);
        }
    };
    // A value shown is of a move of the position on the board.
    auto values_are_of_this_position = [&] {
        const Position p = Now();
        const auto legal = LegalMoves(p, p.side);
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y) {
                if (view_->evaluations[x][y].kind == KIND_NONE) continue;
                bool is_legal = !view_->game_over;
                if (is_legal) is_legal = std::count(legal.begin(), legal.end(), std::make_pair(x, y)) > 0;
                EXPECT_TRUE(is_legal) << "a value for another position on " << x << "," << y;
            }
    };
    int engine_moves = 0, dropped = 0;
    result_hook_ = [&](WPARAM, LPARAM lparam, const std::function<void()>& forward) {
        // A request still open was posted for the board as it is (every change closes it).
        note_request();
        const int16_t id = ResultId(lparam);
        const bool current = view_->request_open && id == view_->last_request_id;
        const std::vector<int8_t> before(view_->grid, view_->grid + 64);
        const int count = view_->moves.count;
        const int engine = view_->EngineColor();
        forward();
        if (view_->moves.count != count) {
            ++engine_moves;
            EXPECT_TRUE(current) << "a stale answer was played";
            EXPECT_EQ(view_->moves.count, count + 1);
            ASSERT_TRUE(asked.count(id));
            EXPECT_EQ(asked[id], before) << "the answer was for another position";
            EXPECT_EQ(view_->moves.entries[count].color, engine == CELL_BLACK ? 'B' : 'W');
        } else if (!current) {
            ++dropped;
        }
        ExpectBoardIsTheMoveList();
        values_are_of_this_position();
        note_request();
    };
    std::mt19937 rng(2024);
    const int modes[] = {COMMAND_PLAYS_BLACK, COMMAND_PLAYS_WHITE, COMMAND_OBSERVES, COMMAND_INACTIVE,
                         COMMAND_PRACTICE};
    for (int step = 0; step < 400; ++step) {
        const unsigned roll = rng() % 100;
        if (roll < 55) {
            if (view_->human_may_move && !view_->game_over) {
                const Position p = Now();
                const auto legal = LegalMoves(p, p.side);
                const auto m = legal[rng() % legal.size()];
                SendMessageW(window_, WM_LBUTTONDOWN, 0,
                             MAKELPARAM(game_test::SquareCentre(m.first), game_test::SquareCentre(m.second)));
            }
        } else if (roll < 67) {
            Command(COMMAND_TAKE_BACK);
        } else if (roll < 77) {
            Command(modes[rng() % 5]);
        } else if (roll < 85) {
            Command(40019 + static_cast<int>(rng() % 3));
        } else if (roll < 88) {
            Command(COMMAND_NEW);
        } else {
            // Let a few answers in.
            for (int i = 0; i < 3; ++i) {
                message_pump::DispatchOne();
                std::this_thread::sleep_for(std::chrono::microseconds(rng() % 2000));
            }
        }
        note_request();
        ExpectBoardIsTheMoveList();
        values_are_of_this_position();
        if (HasFatalFailure()) return;
    }
    // Against the engine the game goes on to the end once the player just plays.
    Command(COMMAND_PLAYS_WHITE);
    note_request();
    PlayToTheEnd(11);
    PumpUntilQuiet();
    ExpectBoardIsTheMoveList();
    std::printf("engine moves played %d, results dropped %d, requests %zu\n", engine_moves, dropped,
                asked.size());
    EXPECT_GT(engine_moves, 0);
    // How many answers come too late depends on the machine's load (a worker held back long enough drops
    // every stale request before running it), so the count is printed, not checked; the stale-id tests
    // above drive that path on purpose.
}

} // namespace
