// The board drawing: value texts, the legality test, the tile of each square, where things land on the
// screen, and golden hashes of the painted screen for a few positions and modes.
#include <cmath>
#include <functional>
#include <limits>

#include "othello/handheld/tests/view_fixture.h"

namespace {

std::wstring Format(EvaluationKind kind, double value, int disc_result) {
    wchar_t text[EVALUATION_TEXT_SIZE];
    const int n = FormatEvaluation(MoveEvaluation{kind, value, disc_result, 0}, text);
    EXPECT_EQ(n, static_cast<int>(std::wcslen(text)));
    return text;
}

TEST(BoardDrawingFormatEvaluationTest, ValuesAreRoundedToTenthsAndSolvedOnesNamed) {
    EXPECT_EQ(Format(KIND_MIDGAME, 2.34, 0), L"2.3");
    EXPECT_EQ(Format(KIND_MIDGAME, 2.35, 0), L"2.4");
    EXPECT_EQ(Format(KIND_MIDGAME, -2.34, 0), L"-2.3");
    EXPECT_EQ(Format(KIND_MIDGAME, -0.3, 0), L"-0.3");
    EXPECT_EQ(Format(KIND_MIDGAME, -12.34, 0), L"-12.3");
    EXPECT_EQ(Format(KIND_MIDGAME, 0.04, 0), L"0.0");
    EXPECT_EQ(Format(KIND_MIDGAME, -0.04, 0), L"0.0");
    EXPECT_EQ(Format(KIND_MIDGAME, 64.0, 0), L"64.0");
    // Values no engine gives stay inside the text.
    EXPECT_EQ(Format(KIND_MIDGAME, 1e300, 0), L"999.0");
    EXPECT_EQ(Format(KIND_MIDGAME, std::numeric_limits<double>::quiet_NaN(), 0), L"0.0");
    EXPECT_EQ(Format(KIND_EXACT, 0, -6), L"-6");
    EXPECT_EQ(Format(KIND_WLD, 0, 2), L"Win");
    EXPECT_EQ(Format(KIND_WLD, 0, 0), L"Draw");
    EXPECT_EQ(Format(KIND_WLD, 0, -64), L"Loss");
    EXPECT_EQ(Format(KIND_FORCED, 0, 0), L"Forced");
    EXPECT_EQ(Format(KIND_PASS, 3.0, 1), L"");
    EXPECT_EQ(Format(KIND_NONE, 3.0, 1), L"");
}

using BoardDrawingTest = ViewTest;

TEST_F(BoardDrawingTest, LegalSquaresAreThoseThatBracketALine) {
    BoardView view;
    SetPosition(view, START_POSITION, CELL_BLACK);
    std::vector<std::pair<int, int>> legal;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (view.grid[GridIndex(x, y)] == CELL_EMPTY && CanPlaceDisc(view, x, y)) legal.push_back({x, y});
    EXPECT_EQ(legal, (std::vector<std::pair<int, int>>{{3, 2}, {2, 3}, {5, 4}, {4, 5}})); // d3 c4 f5 e6
    // A line of white discs that runs into the edge, or into an empty square, brackets nothing.
    SetPosition(view,
                "-OOX----"
                "--------"
                "O-------"
                "O-------"
                "--------"
                "--------"
                "--------"
                "--------",
                CELL_BLACK);
    EXPECT_TRUE(CanPlaceDisc(view, 0, 0));  // a1 turns b1 and c1 towards d1
    EXPECT_FALSE(CanPlaceDisc(view, 0, 1)); // a2: a3, a4 run into the empty a5
    EXPECT_FALSE(CanPlaceDisc(view, 4, 0)); // e1: next to black only
    EXPECT_FALSE(CanPlaceDisc(view, 6, 6)); // no neighbour at all
    view.side_to_move = CELL_WHITE;
    EXPECT_TRUE(CanPlaceDisc(view, 4, 0)); // for White, e1 turns d1 towards c1
}

TEST_F(BoardDrawingTest, SquaresShowDiscsTheLastMoveAndTheLegalMoves) {
    BoardView view;
    SetPosition(view, START_POSITION, CELL_BLACK);
    EXPECT_EQ(SquareTile(view, 3, 2), TILE_LEGAL);
    EXPECT_EQ(SquareTile(view, 0, 0), TILE_EMPTY);
    EXPECT_EQ(SquareTile(view, 3, 3), TILE_WHITE);
    EXPECT_EQ(SquareTile(view, 4, 3), TILE_BLACK);
    // Black plays f5: its disc carries the dot until the next move; after that move is taken back, the dot
    // goes back to f5; with no moves there is none.
    SetPosition(view, "---------------------------OX------XXX--------------------------", CELL_WHITE);
    Play(view, 5, 4, 'B');
    EXPECT_EQ(SquareTile(view, 5, 4), TILE_BLACK_LAST);
    EXPECT_EQ(SquareTile(view, 4, 4), TILE_BLACK);
    view.grid[GridIndex(5, 5)] = CELL_WHITE;
    view.grid[GridIndex(4, 4)] = CELL_WHITE;
    Play(view, 5, 5, 'W');
    EXPECT_EQ(SquareTile(view, 5, 5), TILE_WHITE_LAST);
    EXPECT_EQ(SquareTile(view, 5, 4), TILE_BLACK);
    --view.moves.count;
    EXPECT_EQ(SquareTile(view, 5, 4), TILE_BLACK_LAST);
    view.moves.count = 0;
    EXPECT_EQ(SquareTile(view, 5, 4), TILE_BLACK);
    // Frame cells: corners, letters along the top, digits 8 to 1 down the left as tiles 35 to 42.
    CellSize size;
    EXPECT_EQ(CellTile(view, 0, 0, &size), 4);
    EXPECT_EQ(size.width, 16);
    EXPECT_EQ(CellTile(view, 0, 1, &size), 5);
    EXPECT_EQ(size.width, 24);
    EXPECT_EQ(size.height, 16);
    EXPECT_EQ(CellTile(view, 8, 0, &size), 35);
    EXPECT_EQ(CellTile(view, 1, 0, &size), 42);
    EXPECT_EQ(CellTile(view, 9, 1, &size), 30);
    EXPECT_EQ(CellTile(view, 9, 8, &size), 23);
    EXPECT_EQ(CellTile(view, 1, 9, &size), 14);
    EXPECT_EQ(CellTile(view, 9, 9, &size), 22);
    EXPECT_EQ(CellTile(view, 9, 0, &size), 34);
    EXPECT_EQ(CellTile(view, 0, 9, &size), 13);
}

// A view ready to paint: tiles loaded, laid out for the 240-pixel screen, marks on, Ravik inactive.
class BoardDrawingPaintTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        view_ = std::make_unique<BoardView>();
        LoadTiles(*view_);
        view_->SetLayout(240);
        view_->x_marks_setting.is_toggle = 1;
        view_->x_marks_setting.current = 1;
        view_->function_setting.current = COMMAND_INACTIVE;
        SetPosition(*view_, START_POSITION, CELL_BLACK);
    }
    void TearDown() override {
        view_.reset();
        ViewTest::TearDown();
    }
    uint16_t Pixel(int x, int y) const { return PlatformScreenPixels()[static_cast<size_t>(y) * 240 + x]; }
    std::unique_ptr<BoardView> view_;
};

constexpr uint16_t SCREEN_GREY = 0x8410;

TEST_F(BoardDrawingPaintTest, BoardCountsAndStatusLandWhereTheLayoutPutsThem) {
    EXPECT_EQ(view_->board_origin, 8);
    view_->status_evaluation = MoveEvaluation{KIND_MIDGAME, -1.5, 0, 0};
    Paint(*view_, "layout");
    // The tiles cover 8-231; the frame line lies just outside them, grey beyond.
    EXPECT_EQ(Pixel(7, 100), 0xC618);        // silver
    EXPECT_EQ(Pixel(6, 100), 0xE71C);        // light grey
    EXPECT_EQ(Pixel(232, 100), SCREEN_GREY); // the lines on the right and below leave one pixel out
    EXPECT_EQ(Pixel(233, 100), 0x4208);      // dark grey
    EXPECT_EQ(Pixel(234, 100), 0x0000);      // black
    EXPECT_EQ(Pixel(5, 100), SCREEN_GREY);
    EXPECT_NE(Pixel(8, 100), 0xC618);
    // The disc symbols fill rows 242-256 and columns 10-24 and 60-74.
    int top = 320, bottom = -1, left = 240, right = -1;
    for (int y = 236; y < 294; ++y)
        for (int x = 0; x < 100; ++x) {
            const uint16_t p = Pixel(x, y);
            if (p == 0x0000 || p == 0xFFFF)
                top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x),
                right = std::max(right, x);
        }
    EXPECT_EQ(top, 242);
    EXPECT_EQ(bottom, 256);
    EXPECT_EQ(left, 10);
    EXPECT_EQ(right, 74);
    // The status text ends at x 225: its last ink lies before it, only grey from there on.
    int last_ink = -1;
    for (int y = 242; y < 254; ++y)
        for (int x = 120; x < 240; ++x)
            if (Pixel(x, y) != SCREEN_GREY) last_ink = std::max(last_ink, x);
    EXPECT_GE(last_ink, 220);
    EXPECT_LT(last_ink, 225);
}

TEST_F(BoardDrawingPaintTest, PaintedBoardsKeepTheirGoldenHashes) {
    const struct {
        const char* name;
        std::function<void(BoardView&)> set_up;
        uint64_t hash;
    } cases[] = {
        {"start", [](BoardView&) {}, 0x73524f788a46909full},
        {"after_f5_d6",
         [](BoardView& v) {
             SetPosition(v,
                         "--------"
                         "--------"
                         "--------"
                         "---OX---"
                         "---OXX--"
                         "---O----"
                         "--------"
                         "--------",
                         CELL_BLACK);
             Play(v, 5, 4, 'B');
             Play(v, 3, 5, 'W');
             v.status_evaluation = MoveEvaluation{KIND_MIDGAME, -0.3, 0, 0};
         },
         0x4ab48297134a9e40ull},
        {"practice_without_marks",
         [](BoardView& v) {
             v.function_setting.current = COMMAND_PRACTICE;
             v.x_marks_setting.current = 0;
             v.evaluations[3][2] = MoveEvaluation{KIND_MIDGAME, 2.35, 0, 0};
             v.evaluations[2][3] = MoveEvaluation{KIND_EXACT, 0, -6, 0};
             v.evaluations[5][4] = MoveEvaluation{KIND_PASS, 0, 0, 0}; // shows "?"
             // e6 has no value yet: the plain square, since the marks are off
         },
         0x627d7ae8a389dcc2ull},
        {"white_won",
         [](BoardView& v) {
             std::string cells(64, 'O');
             for (int i = 0; i < 20; ++i) cells[static_cast<size_t>(i)] = 'X';
             SetPosition(v, cells.c_str(), CELL_WHITE);
             v.game_over = 1;
             v.status_evaluation = MoveEvaluation{KIND_WLD, 0, -24, 0};
         },
         0xe14919fc90c53d1dull},
    };
    for (const auto& c : cases) {
        BoardView& v = *view_;
        SetPosition(v, START_POSITION, CELL_BLACK);
        v.moves.count = 0;
        v.status_evaluation.kind = KIND_NONE;
        for (auto& column : v.evaluations)
            for (MoveEvaluation& e : column) e.kind = KIND_NONE;
        v.function_setting.current = COMMAND_INACTIVE;
        v.x_marks_setting.current = 1;
        c.set_up(v);
        Paint(*view_, c.name);
        EXPECT_EQ(PlatformScreenHash(), c.hash) << PictureChanged(c.name, c.hash);
    }
}

} // namespace
